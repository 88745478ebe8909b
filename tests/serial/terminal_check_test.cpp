// SPDX-License-Identifier: GPL-3.0-or-later
// What the back end looks at before it opens a port: only serial terminals, and only the user's
// own, are ever opened. The nodes are made by the tests in folders of their own; no device of
// the system other than a fresh pseudo-terminal is touched.
#include "pty_fixture.h"
#include "serial/posix_backend.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <grp.h>
#include <unistd.h>

namespace kuvar::serial::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kStranger = 54321; // a user (and group) this process is not

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/kuvar-terminal-check-XXXXXX";
        path_ = ::mkdtemp(pattern) ? pattern : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A character device node with the given numbers, or empty where this process may not make one.
std::string MakeNode(const TempFolder& folder, const std::string& name, unsigned maj,
                     unsigned min, mode_t mode = 0600) {
    const std::string path = folder / name;
    if (::mknod(path.c_str(), S_IFCHR | mode, makedev(maj, min)) != 0)
        return {};
    ::chmod(path.c_str(), mode); // without the umask
    return path;
}

// A sysfs of the test's own that files the device maj:min in class.
void FileInClass(const TempFolder& sysfs, unsigned maj, unsigned min, const std::string& cls) {
    const fs::path folder =
        fs::path(sysfs.Path()) / "dev/char" / (std::to_string(maj) + ":" + std::to_string(min));
    fs::create_directories(folder);
    fs::create_symlink("../../../../class/" + cls, folder / "subsystem");
}

// Counts the opens of a node (inotify tells of every open, also a refused device's).
class OpenWatch {
public:
    explicit OpenWatch(const std::string& path)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(fd_, path.c_str(), IN_OPEN);
    }
    ~OpenWatch() { ::close(fd_); }
    int Opens() {
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            opens_ += (event->mask & IN_OPEN) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        return opens_;
    }

private:
    int fd_;
    int opens_ = 0;
};

TEST(TerminalCheck, NodesThatAreNoSerialTerminalAreRefused) {
    TempFolder folder;
    const std::string memory = MakeNode(folder, "null-like", 1, 3);
    if (memory.empty())
        GTEST_SKIP() << "this user may not make device nodes";
    ASSERT_EQ(::symlink(memory.c_str(), (folder / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    ::close(::open((folder / "file").c_str(), O_CREAT | O_WRONLY, 0600));
    struct Case {
        std::string path;
        int expected;
    } cases[] = {
        {memory, ENOTTY},
        {folder / "link", ENOTTY},
        {MakeNode(folder, "ptmx", 5, 2), ENOTTY},   // the multiplexer makes a new terminal
        {MakeNode(folder, "tty", 5, 0), ENOTTY},    // the controlling terminal
        {MakeNode(folder, "console", 5, 1), ENOTTY},
        {MakeNode(folder, "tty1", 4, 1), ENOTTY},   // a virtual console
        {folder / "fifo", ENOTTY},
        {folder / "file", ENOTTY},
        {folder.Path(), ENOTTY},
        {folder / "missing", ENOENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckSerialNode(c.path.c_str()), c.expected) << c.path;
    }
}

// Whether a device is a terminal comes from the kernel's classes, whose it is from its owner.
TEST(TerminalCheck, ADeviceOfTheTtyClassThatIsTheUsersOpens) {
    TempFolder folder, sysfs, noSysfs;
    const std::string port = MakeNode(folder, "ttyUSB0", 188, 0);
    if (port.empty())
        GTEST_SKIP() << "this user may not make device nodes";
    const std::string other = MakeNode(folder, "hidraw0", 240, 0);
    FileInClass(sysfs, 188, 0, "tty");
    FileInClass(sysfs, 240, 0, "hidraw");
    struct Case {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::string sysfsRoot;
        std::string path;
        int expected;
    } cases[] = {
        {"own port", ::geteuid(), ::getegid(), 0600, sysfs.Path(), port, 0},
        {"a group's port", kStranger, ::getegid(), 0660, sysfs.Path(), port, 0},
        {"a port open to all", kStranger, kStranger, 0666, sysfs.Path(), port, 0},
        {"another user's port", kStranger, kStranger, 0660, sysfs.Path(), port, EACCES},
        {"readable only by all", kStranger, kStranger, 0664, sysfs.Path(), port, EACCES},
        {"a device of another class", ::geteuid(), ::getegid(), 0600, sysfs.Path(), other, ENOTTY},
        {"a device sysfs does not know", ::geteuid(), ::getegid(), 0600, sysfs.Path(),
         MakeNode(folder, "unknown", 241, 7), ENOTTY},
        // Without sysfs only the owner rule (and after the open, the descriptor's) holds.
        {"no sysfs", ::geteuid(), ::getegid(), 0600, noSysfs.Path(), other, 0},
        {"no sysfs, another user's", kStranger, kStranger, 0600, noSysfs.Path(), other, EACCES},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(::chown(c.path.c_str(), c.owner, c.group), 0) << c.what;
        ASSERT_EQ(::chmod(c.path.c_str(), c.mode), 0) << c.what;
        EXPECT_EQ(CheckSerialNode(c.path.c_str(), c.sysfsRoot), c.expected) << c.what;
    }
}

// Lets user read and write path by an access list, as a desktop session's devices have; false
// where the file system keeps none.
bool GrantByAccessList(const std::string& path, uid_t user) {
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    constexpr std::uint32_t kAnyone = ~std::uint32_t(0);
    struct {
        std::uint32_t version = 2;
        Entry entries[5];
    } list{2,
           {{0x01, 6, kAnyone}, // the owner
            {0x02, 6, user},
            {0x04, 6, kAnyone}, // the group
            {0x10, 6, kAnyone}, // the mask
            {0x20, 0, kAnyone}}}; // others
    return ::setxattr(path.c_str(), "system.posix_acl_access", &list, sizeof list, 0) == 0;
}

// CheckSerialNode(path, sysfsRoot) as another user (and that user's group) sees it.
int CheckAs(uid_t user, const std::string& path, const std::string& sysfsRoot) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)
            ::_exit(255);
        ::_exit(CheckSerialNode(path.c_str(), sysfsRoot));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A user who is not root and whom an access list lets read and write a port may open it, although
// neither its owner nor its group is the user's.
TEST(TerminalCheck, AnAccessListOpensAPortToAUserWhoIsNotRoot) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    constexpr uid_t kNobody = 65534;
    TempFolder folder, sysfs;
    ::chmod(folder.Path().c_str(), 0755);
    ::chmod(sysfs.Path().c_str(), 0755);
    const std::string port = MakeNode(folder, "ttyACM0", 166, 0, 0660);
    if (port.empty())
        GTEST_SKIP() << "this user may not make device nodes";
    ASSERT_EQ(::chown(port.c_str(), kStranger, kStranger), 0);
    FileInClass(sysfs, 166, 0, "tty");
    EXPECT_EQ(CheckAs(kNobody, port, sysfs.Path()), EACCES);
    if (!GrantByAccessList(port, kNobody))
        GTEST_SKIP() << "no access lists on this file system";
    EXPECT_EQ(CheckAs(kNobody, port, sysfs.Path()), 0);
    EXPECT_EQ(CheckAs(kStranger + 1, port, sysfs.Path()), EACCES) << "the list names one user";
}

// A pseudo-terminal is a simulator's or a session's: only the user's own is taken, whatever the
// permissions say (root may open any).
TEST(TerminalCheck, OnlyTheUsersOwnPseudoTerminalOpens) {
    Pty pty;
    TempFolder folder;
    const std::string link = folder / "ac";
    ASSERT_EQ(::symlink(pty.Path().c_str(), link.c_str()), 0);
    EXPECT_EQ(CheckSerialNode(pty.Path().c_str()), 0);
    EXPECT_EQ(CheckSerialNode(link.c_str()), 0); // a simulator's link
    if (::chown(pty.Path().c_str(), kStranger, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "this user may not give a terminal away";
    ::chmod(pty.Path().c_str(), 0666);
    EXPECT_EQ(CheckSerialNode(pty.Path().c_str()), EACCES);
    EXPECT_EQ(CheckSerialNode(link.c_str()), EACCES);
    ::chown(pty.Path().c_str(), ::geteuid(), static_cast<gid_t>(-1));
    ::chmod(pty.Path().c_str(), 0600);
}

class TerminalOpen : public CommTest {};

// The component's Open refuses the node before anything opens it, and says why.
TEST_F(TerminalOpen, ANodeThatIsNoTerminalIsNeverOpened) {
    TempFolder folder;
    const std::string node = MakeNode(folder, "null-like", 1, 3);
    if (node.empty())
        GTEST_SKIP() << "this user may not make device nodes";
    const std::string link = folder / "ac";
    ASSERT_EQ(::symlink(node.c_str(), link.c_str()), 0);
    OpenWatch opens(node);
    for (const std::string& path : {node, link}) {
        comm->SetDevicePath(path);
        EXPECT_EQ(MessageOf([&] { comm->Open(); }),
                  "Can't open specified device " + path + " (Error 25, Not a serial terminal)");
        EXPECT_FALSE(comm->Active());
    }
    EXPECT_EQ(opens.Opens(), 0);
    // The watch would have seen an open.
    ::close(::open(node.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(opens.Opens(), 1);
}

TEST_F(TerminalOpen, AnotherUsersTerminalIsRefusedAndTheUsersOwnOpens) {
    comm->Open();
    EXPECT_TRUE(comm->Active());
    comm->Close();
    if (::chown(pty.Path().c_str(), kStranger, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "this user may not give a terminal away";
    OpenWatch opens(pty.Path());
    EXPECT_EQ(MessageOf([&] { comm->Open(); }),
              "Can't open specified device " + pty.Path() + " (Error 13, Permission denied)");
    EXPECT_FALSE(comm->Active());
    EXPECT_EQ(opens.Opens(), 0);
    ::chown(pty.Path().c_str(), ::geteuid(), static_cast<gid_t>(-1));
    comm->Open();
    EXPECT_TRUE(comm->Active());
}

} // namespace
} // namespace kuvar::serial::test
