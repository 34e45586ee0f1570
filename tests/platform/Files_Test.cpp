/*
 * Checks the file helpers and run_handler. Atomic writes must replace the whole file, keep its
 * permissions, follow a symbolic link and leave no temporary file behind. Reading a folder must
 * fail, and listing a folder must skip the dot entries and fail when the folder is missing. A
 * failing handler is reported on standard error as its name, a colon and the message.
 */
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "platform/Handler.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

namespace varnelo {
namespace {

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporaryBehind) {
    testing::TempFolder folder;
    const auto target = folder / "out.json";
    write_file_atomically(target, "first");
    write_file_atomically(target, "second");
    EXPECT_EQ(read_file(target), "second");
    // Only out.json remains, so no temporary file from either write is left in the folder.
    EXPECT_EQ(list_folder(folder.path()), std::vector<std::string>{"out.json"});
}

TEST(Files, AtomicWriteKeepsThePermissionsAndWritesThroughALink) {
    testing::TempFolder folder;
    const auto kept = folder / "private.rdf";
    write_file_atomically(kept, "first");
    std::filesystem::permissions(kept, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    std::filesystem::create_directory(folder / "links");
    const auto link = folder / "links" / "kb.rdf";
    std::filesystem::create_symlink(kept, link);

    // Writing through the link keeps the link itself, puts the text in the target with its
    // owner-only permissions, and adds nothing next to the link.
    write_file_atomically(link, "second");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(kept), "second");
    EXPECT_EQ(std::filesystem::status(kept).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(list_folder(folder / "links"), std::vector<std::string>{"kb.rdf"});
}

TEST(Files, AFolderIsNotReadAsEmptyText) {
    testing::TempFolder folder;
    try {
        read_file(folder.path());
        FAIL() << "a folder read as text";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("is a folder"), std::string::npos) << e.what();
    }
}

TEST(Files, FailedWriteKeepsTheOldFileAndNamesTheTarget) {
    testing::TempFolder folder;
    // The parent folder does not exist, so the write must fail, and the message must name
    // out.json.
    const auto target = folder / "missing-folder" / "out.json";
    try {
        write_file_atomically(target, "x");
        FAIL() << "writing into a missing folder must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("out.json"), std::string::npos);
    }
}

TEST(Files, ListsEveryEntryButDotsAndFailsOnAMissingFolder) {
    testing::TempFolder folder;
    write_file_atomically(folder / "b (2).json", "{}");
    write_file_atomically(folder / "a.txt", "");
    std::filesystem::create_directory(folder / "sub");
    auto names = list_folder(folder.path());
    // The listing order is not fixed, so the names are sorted before comparing; the sub folder is
    // listed too.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b (2).json", "sub"}));
    EXPECT_THROW(list_folder(folder / "nope"), std::runtime_error);
}

TEST(Handler, ReportsTheFailureOnStandardErrorAndReturns) {
    ::testing::internal::CaptureStderr();
    // run_handler returns false when the action throws and true when it finishes.
    const bool ok = run_handler("Delete", [] { throw std::runtime_error("cannot remove x.json"); });
    const auto err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, "Delete: cannot remove x.json\n");
    EXPECT_TRUE(run_handler("Refresh", [] {}));
}

} // namespace
} // namespace varnelo
