/*
 * Checks how loopback_listeners turns the text of a Linux socket table into the listeners that a
 * connection to localhost could reach on one port. The tests pass hand-written table text, an
 * address family and a port, so the real socket tables of the machine play no part. Two tests
 * reduce the result to socket inodes, while the account test compares whole entries, so that the
 * uid counts as well. The last test covers text that holds no socket row.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/posix/proc_net_table.h"

namespace ostrelo::platform {
namespace {

// Little-endian text as x86 kernels print it.
const char* kTcp4 =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1F40 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1111 1 0 100 0 0 10 0\n"
    "   1: 00000000:1F40 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 2222 1 0 100 0 0 10 0\n"
    "   2: 0200007F:1F40 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 3333 1 0 100 0 0 10 0\n"
    "   3: 0100007F:1F40 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 4444 1 0 100 0 0 10 0\n"
    "   4: 0100007F:1F41 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 5555 1 0 100 0 0 10 0\n"
    "   5: garbage\n";

// An address is four 32-bit groups, each printed with its bytes reversed: a last group of 01000000
// stands for 00 00 00 01, which gives ::1. In row 2 the groups FFFF0000 and 0100007F read back as
// ::ffff:127.0.0.1.
const char* kTcp6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000000000000:1F40 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000  0 0 6666 1 0\n"
    "   1: 00000000000000000000000001000000:1F40 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000  0 0 7777 1 0\n"
    "   2: 0000000000000000FFFF00000100007F:1F40 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000  0 0 8888 1 0\n"
    "   3: 00000000000000000000000002000000:1F40 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000  0 0 9999 1 0\n";

// The set drops order and uid from the comparison, and a listener reported twice would look the
// same as one reported once.
std::set<std::uint64_t> inodes(const std::vector<ProcNetListener>& listeners) {
    std::set<std::uint64_t> out;
    for (const ProcNetListener& l : listeners) out.insert(l.inode);
    return out;
}

// Port 8000 is 1F40 in hex, and state 0A means listening. Row 3 has a matching address and port,
// so its state 01 alone keeps it out, and the garbage row must not disturb the rows before it.
TEST(ProcNetTable, PicksListenersThatAcceptLoopbackV4) {
    // 127.0.0.2, a connected socket and another port do not count.
    EXPECT_EQ(inodes(loopback_listeners(kTcp4, ProcNetFamily::ipv4, 8000)), (std::set<std::uint64_t>{1111, 2222}));
    // 8001 is 1F41, which row 4 alone carries; this shows that the port argument selects the rows.
    EXPECT_EQ(inodes(loopback_listeners(kTcp4, ProcNetFamily::ipv4, 8001)), (std::set<std::uint64_t>{5555}));
}

TEST(ProcNetTable, PicksV6LoopbackDualStackAndMappedListeners) {
    // "::", "::1" and "::ffff:127.0.0.1"; "::2" does not reach either loopback address.
    EXPECT_EQ(inodes(loopback_listeners(kTcp6, ProcNetFamily::ipv6, 8000)),
              (std::set<std::uint64_t>{6666, 7777, 8888}));
}

TEST(ProcNetTable, KeepsTheOwningAccountOfEachListener) {
    // A proxy of root on 127.0.0.1, ours (1000) on the any-address, a third account on ::1.
    const char* tcp4 =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1F40 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1111 1 0\n"
        "   1: 00000000:1F40 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 2222 1 0\n"
        "   2: 0100007F:1F40 00000000:0000 0A 00000000:00000000 00:00000000 00000000  bad        0 3333 1 0\n";
    const char* tcp6 =
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
        "tm->when retrnsmt   uid  timeout inode\n"
        "   0: 00000000000000000000000001000000:1F40 00000000000000000000000000000000:0000 0A 00000000:00000000 "
        "00:00000000 00000000 65534 0 4444 1 0\n";
    // Entries are {inode, uid} in table order. Row 3333 has the same address, port and state as
    // 1111, so only its uid text can exclude it.
    EXPECT_EQ(loopback_listeners(tcp4, ProcNetFamily::ipv4, 8000),
              (std::vector<ProcNetListener>{{1111, 0}, {2222, 1000}}));  // a malformed uid is skipped
    EXPECT_EQ(loopback_listeners(tcp6, ProcNetFamily::ipv6, 8000), (std::vector<ProcNetListener>{{4444, 65534}}));
}

TEST(ProcNetTable, EmptyOrHeaderOnlyTableHasNoListeners) {
    // Here even the header line is absent, so the parser must not count on having one to skip.
    EXPECT_TRUE(loopback_listeners("", ProcNetFamily::ipv4, 8000).empty());
    EXPECT_TRUE(loopback_listeners("  sl  local_address\n", ProcNetFamily::ipv4, 8000).empty());
}

}  // namespace
}  // namespace ostrelo::platform
