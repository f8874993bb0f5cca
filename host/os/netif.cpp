/*
 * Walks the system's interface list and gathers the link-layer addresses that are six bytes long
 * and not all zero.
 */
#include "host/os/netif.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace host {

std::vector<HardwareAddress> GetHardwareAddresses() {
    std::vector<HardwareAddress> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return addresses;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface may come without an address, so the null test must precede the family test.
        // AF_PACKET entries are the ones that carry the hardware address.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen != 6) continue;
        HardwareAddress address;
        std::memcpy(address.data(), link->sll_addr, address.size());
        if (std::all_of(address.begin(), address.end(), [](std::uint8_t b) { return b == 0; })) continue;
        addresses.push_back(address);
    }
    freeifaddrs(list);
    // std::unique drops only neighbouring repeats, so the sort must come first.
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    return addresses;
}

}  // namespace host
