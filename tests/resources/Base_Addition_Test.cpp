/*
 * Tests the upload helpers of resource storage inside a temporary folder, using relative paths. It
 * checks how a free numbered name is chosen and how an upload's stem is taken. It checks that
 * uploads are copied into Knowledge_Bases, that a Turtle converter which fails stores nothing and
 * reports a short, cleaned reason, and that both resource folders are emptied. The InWorkdir
 * fixture gives each test its own folder, and touch builds any file layout a case needs.
 */
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "resources/Base_Addition.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

using namespace std::chrono_literals;

class InWorkdir : public ::testing::Test {
protected:
    // Creates the parent folders first, so a nested path such as Knowledge_Bases/pizza can be
    // written even in an empty folder.
    static void touch(const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        write_file_atomically(path, "x");
    }
    testing::TempFolder workdir{true};
};

// The number goes before the last dot of the file name. Because pizza and pizza_1 exist, pizza
// becomes pizza_2, and my.onto.owl becomes my.onto_1.owl. A leading dot is not an extension, so
// .hidden becomes .hidden_1. A dot in a directory's own name counts too, so dir.v2 becomes
// dir_1.v2. A free name comes back unchanged.
TEST_F(InWorkdir, NextNonExistentNumbersBeforeTheExtension) {
    touch("Knowledge_Bases/pizza");
    touch("Knowledge_Bases/pizza_1");
    touch("Knowledge_Bases/onto.xml");
    touch("Knowledge_Bases/.hidden");
    touch("Knowledge_Bases/my.onto.owl");
    std::filesystem::create_directories("dir.v2");
    // The link points at nothing, yet its name still counts as taken, so dangling is expected to
    // become dangling_1.
    std::filesystem::create_symlink("Knowledge_Bases/nowhere", "Knowledge_Bases/dangling");
    const std::pair<const char*, const char*> cases[] = {
        {"Knowledge_Bases/free", "Knowledge_Bases/free"},
        {"Knowledge_Bases/pizza", "Knowledge_Bases/pizza_2"},
        {"Knowledge_Bases/onto.xml", "Knowledge_Bases/onto_1.xml"},
        {"Knowledge_Bases/.hidden", "Knowledge_Bases/.hidden_1"},
        {"Knowledge_Bases/my.onto.owl", "Knowledge_Bases/my.onto_1.owl"},
        {"dir.v2", "dir_1.v2"},
        {"Knowledge_Bases/dangling", "Knowledge_Bases/dangling_1"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(nextnonexistent(path), expected) << path;
    }
}

// Only the last path component is cut, at its last dot. So the dot in the folder onto.v2 is
// ignored, my.onto.owl keeps my.onto, and a name whose only dot leads it, such as .hidden, stays
// whole.
TEST(UploadStem, IsTheFileNameUpToItsLastDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/me/pizza.owl", "pizza"},     {"/home/me/my.onto.owl", "my.onto"},
        {"/home/me/onto.v2/pizza", "pizza"}, {"/home/me/.hidden", ".hidden"},
        {"relative.rdf", "relative"},
    };
    for (const auto& [path, stem] : cases) {
        EXPECT_EQ(upload_stem(path), stem) << path;
    }
    // .ttl followed by another extension, as in x.ttl.bak, is still expected to count as Turtle.
    EXPECT_TRUE(is_turtle("/data/onto.ttl"));
    EXPECT_TRUE(is_turtle("/data/x.ttl.bak"));
    EXPECT_FALSE(is_turtle("/data/onto.owl"));
}

TEST_F(InWorkdir, StoreUploadCopiesUnderTheNextFreeStem) {
    // touch is called only to create the uploads folder; the next line gives the file the content
    // that the copy is compared against.
    touch("uploads/pizza.owl");
    write_file_atomically("uploads/pizza.owl", "<rdf:RDF/>");
    EXPECT_EQ(store_upload("uploads/pizza.owl"), "Knowledge_Bases/pizza");
    // The first copy took Knowledge_Bases/pizza, so the same source uploaded again goes to pizza_1
    // instead of overwriting it.
    EXPECT_EQ(store_upload("uploads/pizza.owl"), "Knowledge_Bases/pizza_1");
    EXPECT_EQ(read_file("Knowledge_Bases/pizza_1"), "<rdf:RDF/>");
    EXPECT_THROW(store_upload("uploads/missing.owl"), std::runtime_error);
}

TEST_F(InWorkdir, TurtleConverterThatFailsStoresNothing) {
    touch("uploads/onto.ttl");
    // Even "true", which exits with status zero, must be refused, as must a path that cannot be
    // run. Each refusal has to name the command in its message and leave Knowledge_Bases empty.
    for (const char* command : {"false", "true", "/nonexistent/varnelo-ttl2xml"}) {
        try {
            store_turtle_upload("uploads/onto.ttl", command, 10s);
            ADD_FAILURE() << command << " was taken for a working converter";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(command), std::string::npos) << e.what();
        }
        EXPECT_TRUE(list_folder("Knowledge_Bases").empty()) << command;
    }
}

// The script writes a progress line, then a line that starts with an escape byte and carries a
// 600-digit padded 7, then a blank line, and exits with 3. The message must keep only that last
// non-blank line. It drops the escape byte but keeps the "[31m" after it, is shortened below 400
// characters and ends with "...".
TEST_F(InWorkdir, FailedConversionGivesTheConvertersLastLineCleanedAndShort) {
    touch("uploads/onto.ttl");
    // Progress first, the reason last, with a terminal escape and far too long to show.
    write_file_atomically("converter", "#!/bin/sh\necho 'reading...' >&2\n"
                                       "printf '\\033[31monto.ttl: bad IRI %0600d\\n\\n' 7 >&2\n"
                                       "exit 3\n");
    // Gives the owner read, write and execute permission, so the script can run as ./converter.
    std::filesystem::permissions("converter", std::filesystem::perms::owner_all);
    try {
        store_turtle_upload("uploads/onto.ttl", "./converter", 10s);
        ADD_FAILURE() << "a failing converter was taken for a working one";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("uploads/onto.ttl (exit status 3): [31monto.ttl: bad IRI 000"),
                  std::string::npos)
            << what;
        EXPECT_EQ(what.find('\033'), std::string::npos) << what;
        EXPECT_EQ(what.find("reading"), std::string::npos) << what;
        EXPECT_LT(what.size(), 400u) << what;
        EXPECT_TRUE(what.ends_with("...")) << what;
    }
    EXPECT_TRUE(list_folder("Knowledge_Bases").empty());
}

// Every file of both resource folders goes, dot files included, while the subfolder sub stays and
// Results is left alone. Calling it again after Knowledge_Bases has been removed must not throw.
TEST_F(InWorkdir, EmptyResourceFoldersDeletesEveryFileOfBoth) {
    touch("Knowledge_Bases/pizza");
    touch("Knowledge_Bases/.gitkeep");
    touch("Dictionaries/pizza (3).json");
    touch("Results/kept.csv");
    std::filesystem::create_directories("Dictionaries/sub");
    empty_resource_folders();
    EXPECT_TRUE(list_folder("Knowledge_Bases").empty());
    EXPECT_EQ(list_folder("Dictionaries"), std::vector<std::string>{"sub"});
    EXPECT_EQ(list_folder("Results"), std::vector<std::string>{"kept.csv"});
    std::filesystem::remove_all("Knowledge_Bases");
    EXPECT_NO_THROW(empty_resource_folders());
}

} // namespace
} // namespace varnelo
