/*
 * Checks that an InstanceLock has one holder at a time for each pair of folder and id, both inside
 * one process and between processes. Acquire locks a file in the folder, named by FileNameFor from
 * the id, and tells a lock held elsewhere apart from a failure. Release, the destructor or the
 * death of the holding process frees it. Every test locks in a fresh TempFolder, so equal ids in
 * different tests do not meet.
 */
#include "host/os/instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "host/os/files.h"
#include "host/os/launch.h"
#include "tests/host/os/tempfolder.h"

namespace host {
namespace {

using Status = InstanceLock::Status;
using host_test::TempFolder;

TEST(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    TempFolder tmp;
    InstanceLock first, second, other;
    EXPECT_EQ(first.Acquire(tmp.path(), "/opt/game/brassmoor"), Status::kAcquired);
    EXPECT_TRUE(first.IsHeld());
    // Both locks belong to this process, so the conflict must be per object; classic fcntl record
    // locks, owned by the process, would let the second one in.
    EXPECT_EQ(second.Acquire(tmp.path(), "/opt/game/brassmoor"), Status::kHeldElsewhere);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(other.Acquire(tmp.path(), "/opt/other/brassmoor"), Status::kAcquired) << "another copy elsewhere";

    first.Release();
    EXPECT_EQ(second.Acquire(tmp.path(), "/opt/game/brassmoor"), Status::kAcquired);
    {
        InstanceLock scoped;
        EXPECT_EQ(scoped.Acquire(tmp.path(), "id"), Status::kAcquired);
    }
    EXPECT_EQ(first.Acquire(tmp.path(), "id"), Status::kAcquired) << "the destructor releases";
}

TEST(InstanceLockTest, AnotherProcessHoldsItUntilItDies) {
    TempFolder tmp;
    // The child reports its result over ready, then blocks on hold, to which nothing is ever
    // written.
    int ready[2], hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock;
        const char result = lock.Acquire(tmp.path(), "game") == Status::kAcquired ? 'y' : 'n';
        // The child leaves by _exit so that it runs neither the destructors nor the exit handlers
        // it copied from the test process.
        if (write(ready[1], &result, 1) != 1) _exit(2);
        char ignored;
        (void)!read(hold[0], &ignored, 1);  // blocks until killed
        _exit(0);
    }
    // With the parent's copy of the writing end closed, a child that dies early makes the read
    // below return 0 instead of hanging.
    close(ready[1]);
    close(hold[0]);
    char result = 0;
    ASSERT_EQ(read(ready[0], &result, 1), 1);
    ASSERT_EQ(result, 'y');

    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(tmp.path(), "game"), Status::kHeldElsewhere);

    // A holder that dies without cleaning up still frees the lock.
    kill(child, SIGKILL);
    int status = 0;
    // kill only sends the signal; once the child has been reaped, its descriptors are closed and
    // the lock is free.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(lock.Acquire(tmp.path(), "game"), Status::kAcquired);
    close(ready[0]);
    close(hold[1]);
}

TEST(InstanceLockTest, StartedProgramsDoNotInheritTheLock) {
    TempFolder tmp;
    InstanceLock lock;
    ASSERT_EQ(lock.Acquire(tmp.path(), "game"), Status::kAcquired);
    // A long-lived program started by the game, as a browser would be.
    ASSERT_TRUE(OpenAddressWith({"/bin/sh", "-c", "sleep 1", "sh"}, "https://example.com/"));
    // The shell is expected to be still asleep here, so a lock descriptor it had inherited could
    // keep the lock held past this call.
    lock.Release();
    InstanceLock next;
    EXPECT_EQ(next.Acquire(tmp.path(), "game"), Status::kAcquired);
}

TEST(InstanceLockTest, IdsBecomeSafeDistinctFileNames) {
    TempFolder tmp;
    // Replacing "/" by "_" would merge "a/b" with "a_b", escaping it without escaping "%" would
    // merge it with "a%2Fb", and plain cutting would merge the two long ids, which differ only in
    // their last character.
    const std::string tricky[] = {"../../escape",
                                  "a/b",
                                  "a%2Fb",
                                  "a_b",
                                  std::string(1000, 'x') + "1",
                                  std::string(1000, 'x') + "2",
                                  "C:\\Games\\Brassmoor\\GAME.EXE"};
    std::set<std::string> names;
    for (const std::string& id : tricky) {
        const std::string name = InstanceLock::FileNameFor(id);
        EXPECT_EQ(name.find('/'), std::string::npos) << id;
        EXPECT_LE(name.size(), 255u) << id;
        names.insert(name);
        InstanceLock lock;
        EXPECT_EQ(lock.Acquire(tmp / "locks", id), Status::kAcquired) << id << " (folder created on demand)";
        EXPECT_TRUE(PathExists(tmp / "locks/" + name)) << id;
    }
    EXPECT_EQ(names.size(), std::size(tricky));
    // The one entry is the locks folder itself.
    EXPECT_EQ(ListFolder(tmp.path()).size(), 1u) << "nothing escaped the lock folder";
}

TEST(InstanceLockTest, UnusableFolderOrFileFails) {
    TempFolder tmp;
    host_test::WriteFile(tmp / "file", "");
    // The link sits at the very name Acquire will use and points to a file that does not exist;
    // following it while creating the lock file would make "elsewhere" appear.
    ASSERT_EQ(symlink((tmp / "elsewhere").c_str(), (tmp / InstanceLock::FileNameFor("linked")).c_str()), 0);
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(tmp / "file", "game"), Status::kFailed);
    EXPECT_EQ(lock.Acquire("", "game"), Status::kFailed);
    EXPECT_EQ(lock.Acquire(tmp.path(), ""), Status::kFailed);
    EXPECT_EQ(lock.Acquire(tmp.path(), "linked"), Status::kFailed) << "a planted link is not followed";
    EXPECT_FALSE(PathExists(tmp / "elsewhere"));
    EXPECT_FALSE(lock.IsHeld());
}

}  // namespace
}  // namespace host
