/*
 * Checks how a device id is derived from the machine id files and how operating system and model
 * descriptions are put together. The file cases run against a temporary directory, the text cases
 * pass literal input, and two cases ask the real host. The application id is state shared by the
 * whole process, which is why the case that changes it puts the old value back.
 */
#include "kit/runtime/DeviceUtility.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/core/Log.h"

using ZephyrUtils::DeviceUtility;
namespace fs = std::filesystem;

namespace {

bool IsHex16(const std::string& text) {
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class MachineIdFiles : public testing::Test {
protected:
    void SetUp() override {
        _dir = fs::path(testing::TempDir()) / ("device-utility-" + std::to_string(getpid()));
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    fs::path Write(const std::string& name, const std::string& content) {
        fs::path path = _dir / name;
        // The temporary stream is destroyed at the end of this statement, so the content is
        // flushed and the file closed before the path is handed out.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    fs::path _dir;
};

TEST_F(MachineIdFiles, FirstValidCandidateWinsLowercased) {
    fs::path empty = Write("empty", "");
    fs::path uninitialized = Write("uninitialized", "uninitialized\n");
    fs::path valid = Write("valid", "0123456789ABCDEF0123456789abcdef\n");
    fs::path other = Write("other", "ffffffffffffffffffffffffffffffff\n");
    // The candidates fail in turn for being absent, empty and not hexadecimal; the fourth is
    // accepted with its upper-case half lowered, so the fifth no longer counts.
    auto id = DeviceUtility::ReadMachineId({_dir / "missing", empty, uninitialized, valid, other});
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*id, "0123456789abcdef0123456789abcdef");
}

TEST_F(MachineIdFiles, NoValidCandidateGivesNone) {
    // Sixteen digits are half the needed length, and the other text has 32 characters but ends in
    // g.
    fs::path shortId = Write("short", "0123456789abcdef\n");
    fs::path notHex = Write("nothex", "0123456789abcdef0123456789abcdeg\n");
    EXPECT_FALSE(DeviceUtility::ReadMachineId({_dir / "missing", shortId, notHex}).has_value());
    EXPECT_FALSE(DeviceUtility::ReadMachineId({}).has_value());
}

TEST(DeviceUtility, DeviceIdIsAKeyedHashOfTheMachineId) {
    // RFC 4231 HMAC-SHA-256 test cases 2 and 6 (the second has a key longer than a block).
    EXPECT_EQ(DeviceUtility::DeviceIdFromMachineId("Jefe", "what do ya want for nothing?"), "5bdcc146bf60754e");
    EXPECT_EQ(DeviceUtility::DeviceIdFromMachineId(std::string(131, '\xaa'),
                                                   "Test Using Larger Than Block-Size Key - Hash Key First"),
              "60e431591ee0b67f");
    std::string machine = "0123456789abcdef0123456789abcdef";
    std::string first = DeviceUtility::DeviceIdFromMachineId(machine, "com.example.one");
    EXPECT_TRUE(IsHex16(first));
    EXPECT_EQ(first, DeviceUtility::DeviceIdFromMachineId(machine, "com.example.one"));
    EXPECT_NE(first, DeviceUtility::DeviceIdFromMachineId(machine, "com.example.two"));
    // The result may not carry a recognisable piece of the machine id, here its first eight
    // digits.
    EXPECT_EQ(first.find(machine.substr(0, 8)), std::string::npos);
}

TEST(DeviceUtility, DeviceIdOfThisMachineIsStableAndPerApplication) {
    platform::LogCapture log;
    // A host may have no readable machine id, so both outcomes are accepted: a hash of the id with
    // no log line, or the fixed unknown id with a warning.
    auto machineId = DeviceUtility::ReadMachineId(DeviceUtility::MachineIdPaths());
    std::string previous = DeviceUtility::ApplicationId();
    DeviceUtility::SetApplicationId("com.example.game");
    std::string id = DeviceUtility::GetDeviceUniqueId();
    if (machineId) {
        EXPECT_EQ(id, DeviceUtility::DeviceIdFromMachineId(*machineId, "com.example.game"));
        EXPECT_EQ(id, DeviceUtility::GetDeviceUniqueId());
        DeviceUtility::SetApplicationId("com.example.other");
        EXPECT_NE(id, DeviceUtility::GetDeviceUniqueId());
        EXPECT_TRUE(log.Lines().empty());
    } else {
        EXPECT_EQ(id, DeviceUtility::UnknownDeviceId);
        EXPECT_TRUE(log.Contains(platform::LogChannel::Warning, "no machine id"));
    }
    DeviceUtility::SetApplicationId(previous);
}

TEST(DeviceUtility, OsReleaseNamePrefersPrettyName) {
    EXPECT_EQ(DeviceUtility::OsReleaseName("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
                                           "# comment\nPRETTY_NAME=\"Debian \\\"GNU\\\"/Linux 12 (bookworm)\"\n"),
              "Debian \"GNU\"/Linux 12 (bookworm)");
    // Without PRETTY_NAME the name and version are joined; a missing version leaves the name
    // alone, and empty text falls back to Linux.
    EXPECT_EQ(DeviceUtility::OsReleaseName("NAME='Arch Linux'\nVERSION_ID=rolling\n"), "Arch Linux rolling");
    EXPECT_EQ(DeviceUtility::OsReleaseName("NAME=Fedora\n"), "Fedora");
    EXPECT_EQ(DeviceUtility::OsReleaseName(""), "Linux");
}

TEST(DeviceUtility, DescriptionsJoinWhatIsKnown) {
    EXPECT_EQ(DeviceUtility::OsDescription("Debian GNU/Linux 12 (bookworm)", "Linux", "6.1.0", "x86_64"),
              "Debian GNU/Linux 12 (bookworm), Linux 6.1.0 x86_64");
    // Empty parts vanish together with their separators: no comma without a distribution name, no
    // trailing space without an architecture.
    EXPECT_EQ(DeviceUtility::OsDescription("", "Linux", "6.1.0", ""), "Linux 6.1.0");
    EXPECT_EQ(DeviceUtility::ModelDescription("LENOVO", "20XW0055GE", "x86_64"), "LENOVO 20XW0055GE");
    EXPECT_EQ(DeviceUtility::ModelDescription("Dell Inc.", "Dell Inc. XPS 13", "x86_64"), "Dell Inc. XPS 13");
    // With vendor and product both empty the architecture stands in, and with that empty too the
    // answer is Unknown.
    EXPECT_EQ(DeviceUtility::ModelDescription("", "", "aarch64"), "aarch64");
    EXPECT_EQ(DeviceUtility::ModelDescription("", "", ""), "Unknown");
}

TEST(DeviceUtility, ThisMachineReportsItsOsAndModel) {
    std::string os = DeviceUtility::GetDeviceOs();
    EXPECT_NE(os.find("Linux"), std::string::npos) << os;
    EXPECT_FALSE(DeviceUtility::GetDeviceModel().empty());
}

}  // namespace
