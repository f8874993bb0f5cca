// Under AddressSanitizer, look for leaks when the tests are done rather than during exit. By then exit handlers are
// tearing down the GL driver's worker threads and state around the scan, and on a loaded machine the scanner has been
// seen to crash itself there. When the tests are done every thread is parked and every module intact.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define BRASSMOOR_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRASSMOOR_LEAK_CHECK 1
#endif
#endif

#ifdef BRASSMOOR_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckWhenDone : public ::testing::Environment {
public:
    // Reports and ends the process with a failure if anything leaked; the check at exit is then skipped.
    void TearDown() override { __lsan_do_leak_check(); }
};

[[maybe_unused]] ::testing::Environment* const kLeakCheck = ::testing::AddGlobalTestEnvironment(new LeakCheckWhenDone);

}  // namespace
#endif
