// What an input path names, examined without opening it: regular files pass, and every kind
// that would keep a reader waiting (a named pipe), reading for ever (a device) or reading
// nothing (a directory, a socket) is refused with its own reason.
#include "pattern/input_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "support/temp_dir.h"

namespace {

TEST(InputFile, EachKindOfEntryWithItsReason) {
    TempDir dir;
    WriteFileBytes(dir / "drawing.dxf", "0\nEOF\n");
    ASSERT_EQ(0, mkdir((dir / "folder.dxf").c_str(), 0755));
    ASSERT_EQ(0, mkfifo((dir / "pipe.dxf").c_str(), 0644));
    ASSERT_EQ(0, symlink((dir / "drawing.dxf").c_str(), (dir / "link.dxf").c_str()));
    ASSERT_EQ(0, symlink((dir / "pipe.dxf").c_str(), (dir / "link-to-pipe.dxf").c_str()));
    ASSERT_EQ(0, symlink("/dev/zero", (dir / "zero.dxf").c_str()));
    ASSERT_EQ(0, symlink((dir / "gone").c_str(), (dir / "dangling.dxf").c_str()));

    // A listening socket bound into the folder.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketpath = dir / "socket.dxf";
    ASSERT_LT(socketpath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketpath.c_str());
    ASSERT_EQ(0, bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address));

    const struct {
        const char* name;
        InputKind kind;
        const char* reason;
        bool mayneverend;
    } cases[] = {
        {"drawing.dxf", InputKind::kRegular, "", false},
        {"link.dxf", InputKind::kRegular, "", false},
        {"missing.dxf", InputKind::kUnknown, "", false},
        {"dangling.dxf", InputKind::kUnknown, "", false},
        {"folder.dxf", InputKind::kDirectory, "Is a directory", false},
        {"pipe.dxf", InputKind::kNamedPipe, "Is a named pipe, not a regular file", true},
        {"link-to-pipe.dxf", InputKind::kNamedPipe, "Is a named pipe, not a regular file", true},
        {"zero.dxf", InputKind::kCharacterDevice, "Is a character device, not a regular file",
         true},
        {"socket.dxf", InputKind::kSocket, "Is a socket, not a regular file", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.kind, KindOfInput(dir / c.name));
        EXPECT_EQ(c.reason, RefusedInputReason(dir / c.name));
        EXPECT_EQ(c.mayneverend, ReadingMayNotEnd(KindOfInput(dir / c.name)));
    }
    close(sock);
}

// A block device, where the machine has one to look at.
TEST(InputFile, BlockDevicesAreRefused) {
    for (const char* device : {"/dev/loop0", "/dev/sda", "/dev/vda", "/dev/nvme0n1"}) {
        struct stat info;
        if (stat(device, &info) != 0 || !S_ISBLK(info.st_mode)) continue;
        EXPECT_EQ(InputKind::kBlockDevice, KindOfInput(device));
        EXPECT_EQ("Is a block device, not a regular file", RefusedInputReason(device));
        return;
    }
    GTEST_SKIP() << "no block device under /dev to examine";
}

}  // namespace
