/*
 * Runs the "cluster" command on CSV files in a scratch folder and checks the JSON it prints. That
 * JSON holds the chosen cluster count "k", the silhouette, the clusters keyed by their number, the
 * report when there are too few definitions, and a failure that names a file that does not exist.
 */
#include "Run_Program.hpp"
#include "Temp_Folder.hpp"
#include "platform/Json_Layout.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

const std::string terms_csv = VARNELO_FIXTURES "/clustering/terms.csv";

TEST(ClusterCommand, PrintsTheClusteringAndRepeatsItForTheSameSeed) {
    testing::TempFolder workdir;
    const auto first =
        testing::run_program(VARNELO_CLI, {"cluster", "--seed", "3", terms_csv}, workdir.path());
    ASSERT_EQ(first.status.code, 0) << first.err;
    const auto json = ordered_json::parse(first.out);
    // The fixture has 13 rows, and the count range runs from 3 to 13/2 - 1 = 5.
    const auto k = json.at("k").get<std::size_t>();
    EXPECT_GE(k, 3u);
    EXPECT_LE(k, 5u);
    EXPECT_GT(json.at("silhouette").get<double>(), 0);
    ASSERT_EQ(json.at("clusters").size(), k);
    std::size_t terms = 0;
    // Clusters are keyed "0" to "k-1", and their sizes must add up to the 13 rows.
    for (std::size_t c = 0; c < k; ++c) {
        terms += json.at("clusters").at(std::to_string(c)).size();
    }
    EXPECT_EQ(terms, 13u);

    const auto again =
        testing::run_program(VARNELO_CLI, {"cluster", "--seed", "3", terms_csv}, workdir.path());
    // The same seed must give byte-identical output.
    EXPECT_EQ(again.out, first.out);
}

TEST(ClusterCommand, ReportsNothingToClusterAndFailsOnAMissingFile) {
    testing::TempFolder workdir;
    const auto few = workdir / "few.csv";
    {
        std::ofstream out(few);
        // A header and two rows give 2 definitions, fewer than the 8 needed. This is not an error,
        // so the exit code stays 0 while k is 0 and silhouette is null.
        out << "Things,Definition\ncell,a unit\nwall,a layer\n";
    }
    const auto r = testing::run_program(VARNELO_CLI, {"cluster", few.string()}, workdir.path());
    ASSERT_EQ(r.status.code, 0) << r.err;
    const auto json = ordered_json::parse(r.out);
    EXPECT_EQ(json.at("k"), 0);
    EXPECT_TRUE(json.at("silhouette").is_null());
    EXPECT_TRUE(json.at("clusters").empty());
    EXPECT_EQ(json.at("nothing_to_cluster"),
              "Nothing to cluster: the file holds 2 definitions, and at least 8 are needed.");

    const auto missing =
        testing::run_program(VARNELO_CLI, {"cluster", "absent.csv"}, workdir.path());
    // A missing input file, unlike too few rows, is a failure, and stderr names the file.
    EXPECT_NE(missing.status.code, 0);
    EXPECT_NE(missing.err.find("absent.csv"), std::string::npos) << missing.err;
}

} // namespace
} // namespace varnelo
