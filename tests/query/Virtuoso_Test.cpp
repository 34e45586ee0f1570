/*
 * Starts a private Virtuoso server from the packaged configuration, loads RDF/XML produced by
 * rdf::write_rdfxml into it through isql-vt, and queries it over the SPARQL protocol with
 * query_endpoint. free_port and local_ini rewrite the configuration so the database files live in
 * a temp folder and both listeners bind loopback ports. LocalVirtuoso owns the process: ready
 * polls the server log, sql runs one statement at a time, and the destructor signals the process
 * id read from that log. The test skips when the binaries or the configuration file are absent.
 */
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "platform/Process.hpp"
#include "platform/Regex.hpp"
#include "query/Rdf_IO.hpp"
#include "query/Sparql_Protocol.hpp"

#include <arpa/inet.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace varnelo::sparql {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using testing::TempFolder;

const std::filesystem::path system_ini = "/etc/virtuoso-opensource-7/virtuoso.ini";
// The upper bound for ready() to see both servers online.
constexpr auto startup_limit = std::chrono::seconds(60);
// Timeout in seconds, passed to every query_endpoint call.
constexpr int query_limit_seconds = 20;

// A loopback port nobody listens on at the moment of asking.
int free_port() {
    // The address is zeroed, so binding asks for port 0 and the kernel picks one, which
    // getsockname then reads. Closing the socket frees the port again, so another process may
    // claim it before the server binds.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The packaged configuration with its database files in `folder` and both servers on loopback
// ports only.
std::string local_ini(const std::filesystem::path& folder, int sql_port, int http_port) {
    std::ifstream in(system_ini);
    std::string section;
    std::string ini;
    // Copies the file line by line; section always holds the most recent header line, e.g.
    // "[Parameters]".
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("[")) {
            section = line;
        }
        // The key is the text before the first space, tab or '='.
        const auto key = line.substr(0, line.find_first_of(" \t="));
        const bool database = section == "[Database]" || section == "[TempDatabase]";
        if (database && (key == "DatabaseFile" || key == "ErrorLogFile" || key == "LockFile" ||
                         key == "TransactionFile" || key == "xa_persistent_file")) {
            // The value starts after '=' with its leading blanks skipped, and only its file name
            // is kept, so "DatabaseFile = some/dir/virtuoso.db" becomes folder/virtuoso.db.
            const auto value = line.substr(line.find_first_not_of(" \t", line.find('=') + 1));
            line = key + " = " + (folder / std::filesystem::path(value).filename()).string();
        } else if (key == "ServerPort" && section == "[Parameters]") {
            line = "ServerPort = 127.0.0.1:" + std::to_string(sql_port);
        } else if (key == "ServerPort" && section == "[HTTPServer]") {
            line = "ServerPort = 127.0.0.1:" + std::to_string(http_port);
        }
        ini += line + "\n";
    }
    return ini;
}

// One Virtuoso server in a temp folder, stopped (by the process id its log prints) when the test
// ends, whatever the outcome.
class LocalVirtuoso {
public:
    // The two ports are drawn independently, so the HTTP port is redrawn until it differs from the
    // SQL port.
    LocalVirtuoso() : sql_port_(free_port()), http_port_(free_port()) {
        while (http_port_ == sql_port_) {
            http_port_ = free_port();
        }
        const auto ini = folder_ / "virtuoso.ini";
        write_file_atomically(ini, local_ini(folder_.path(), sql_port_, http_port_));
        // The started process's id is kept for reaping; the id printed in the log is the one
        // preferred for stopping.
        pid_ =
            start_process({"virtuoso-t", "+foreground", "+configfile", ini.string()},
                          {.out_file = folder_ / "server.out", .err_file = folder_ / "server.err"});
    }
    ~LocalVirtuoso() {
        // A process that has already ended and been reaped must not be signalled.
        if (ended()) {
            return;
        }
        ::kill(logged_pid() > 0 ? logged_pid() : pid_, SIGTERM);
        // SIGTERM went to the logged pid, or to the started one when the log shows none; this
        // waits up to 30 s for the started process.
        wait_process(pid_, std::chrono::seconds(30));
    }
    // Not copyable: a copy would stop the same server twice and share its folder.
    LocalVirtuoso(const LocalVirtuoso&) = delete;
    LocalVirtuoso& operator=(const LocalVirtuoso&) = delete;

    // Waits, at most `startup_limit`, until both the SQL and the HTTP server are online.
    ::testing::AssertionResult ready() {
        // Polls every 100 ms, checking first for an early exit so a crashed server fails at once
        // and shows its log.
        const auto deadline = std::chrono::steady_clock::now() + startup_limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (ended()) {
                return ::testing::AssertionFailure() << "virtuoso-t ended early: " << log();
            }
            const auto text = log();
            // Needs both the HTTP online line and the "Server online" line with its pid, so the
            // destructor always has a pid to signal.
            if (text.find("HTTP/WebDAV server online") != std::string::npos && logged_pid() > 0) {
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return ::testing::AssertionFailure() << "virtuoso-t not online after 60 s: " << log();
    }

    // Runs one SQL statement through isql-vt, within a minute.
    ::testing::AssertionResult sql(const std::string& statement) {
        const auto out = folder_ / "isql.out";
        // Connects to the SQL port as dba with password dba and runs the statement through exec=.
        const pid_t pid = start_process({"isql-vt", "127.0.0.1:" + std::to_string(sql_port_), "dba",
                                         "dba", "exec=" + statement},
                                        {.out_file = out, .err_file = folder_ / "isql.err"});
        const auto status = wait_process(pid, std::chrono::minutes(1));
        const auto printed = read_file(out) + read_file(folder_ / "isql.err");
        // Output is also searched for "Error", so a failing statement is caught even when
        // isql-vt's exit status reports success.
        if (!status || !status->succeeded() || printed.find("Error") != std::string::npos) {
            return ::testing::AssertionFailure() << "isql-vt failed: " << printed;
        }
        return ::testing::AssertionSuccess();
    }

    // The SPARQL endpoint on the loopback HTTP port.
    std::string endpoint() const {
        return "http://127.0.0.1:" + std::to_string(http_port_) + "/sparql";
    }

private:
    // A process is reaped once: its status is kept for every later question.
    bool ended() {
        // Once a status is stored, exit_status is not called again.
        if (!status_) {
            status_ = exit_status(pid_);
        }
        return status_.has_value();
    }

    std::string log() const {
        // The error_code overload makes a missing folder yield an empty log instead of throwing.
        std::error_code ignored;
        return std::filesystem::exists(folder_ / "server.out", ignored)
                   ? read_file(folder_ / "server.out") + read_file(folder_ / "server.err")
                   : std::string();
    }

    // "Server online at 127.0.0.1:PORT (pid N)"
    pid_t logged_pid() const {
        // Compiled once; group 1 holds the digits of the pid. Returns 0 while the log has no such
        // line yet.
        static const Regex online(R"(Server online at \S+ \(pid (\d+)\))");
        const auto match = online.search(log());
        return match ? static_cast<pid_t>(std::stoi(*match->groups[1])) : 0;
    }

    TempFolder folder_;
    int sql_port_;
    int http_port_;
    pid_t pid_ = 0;
    std::optional<ExitStatus> status_;
};

// Five triples: two classes with English labels, and Neuron as a subclass of Cell. The '&' in a
// label must survive XML escaping on writing and Virtuoso's parsing.
rdf::ParsedGraph cells() {
    const std::string ex = "http://example.org/cell#";
    const std::string rdfs = "http://www.w3.org/2000/01/rdf-schema#";
    const auto type = rdf::Term::iri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    const auto owl_class = rdf::Term::iri("http://www.w3.org/2002/07/owl#Class");
    rdf::ParsedGraph g;
    g.namespaces = {{"cell", ex}, {"rdfs", rdfs}};
    g.triples = {
        {rdf::Term::iri(ex + "Cell"), type, owl_class},
        {rdf::Term::iri(ex + "Cell"), rdf::Term::iri(rdfs + "label"),
         rdf::Term::literal("Cell", "", "en")},
        {rdf::Term::iri(ex + "Neuron"), type, owl_class},
        {rdf::Term::iri(ex + "Neuron"), rdf::Term::iri(rdfs + "label"),
         rdf::Term::literal("Neuron & glia", "", "en")},
        {rdf::Term::iri(ex + "Neuron"), rdf::Term::iri(rdfs + "subClassOf"),
         rdf::Term::iri(ex + "Cell")},
    };
    return g;
}

// Makes an SQL string literal by doubling single quotes, e.g. it's becomes 'it''s'.
std::string sql_text(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return quoted + "'";
}

TEST(QueryEndpoint, RealVirtuosoAnswersSelectAskAndErrors) {
    // Skips the test rather than failing it when the server tools are not installed.
    for (const auto* program : {"/usr/bin/virtuoso-t", "/usr/bin/isql-vt"}) {
        if (!std::filesystem::exists(program)) {
            GTEST_SKIP() << program << " is not installed (scripts/install-deps installs it)";
        }
    }
    if (!std::filesystem::exists(system_ini)) {
        GTEST_SKIP() << system_ini << " is absent";
    }
    LocalVirtuoso server;
    // Every step below needs both the SQL and the HTTP listener.
    ASSERT_TRUE(server.ready());
    // Our own RDF/XML, read by a third party's parser.
    ASSERT_TRUE(server.sql("DB.DBA.RDF_LOAD_RDFXML(" + sql_text(rdf::write_rdfxml(cells())) +
                           ", '', 'http://example.org/cells')"));

    const std::string select = "PREFIX rdfs: <http://www.w3.org/2000/01/rdf-schema#>\n"
                               "SELECT ?label ?thing FROM <http://example.org/cells>\n"
                               "WHERE { ?thing rdfs:label ?label } ORDER BY ?label";
    // ORDER BY ?label fixes the row order, so "Cell" always comes before "Neuron & glia".
    const auto rows = query_endpoint(server.endpoint(), select, query_limit_seconds);
    EXPECT_THAT(rows.variables, ElementsAre("label", "thing"));
    ASSERT_EQ(rows.bindings.size(), 2u);
    EXPECT_THAT(rows.bindings[0].values_container(),
                ElementsAre(Pair("label", "Cell"), Pair("thing", "http://example.org/cell#Cell")));
    EXPECT_THAT(rows.bindings[1].values_container(),
                ElementsAre(Pair("label", "Neuron & glia"),
                            Pair("thing", "http://example.org/cell#Neuron")));

    // Too long for a URL: sent as a form POST.
    const auto posted = query_endpoint(
        server.endpoint(), "# " + std::string(3000, 'x') + "\n" + select, query_limit_seconds);
    // Padding the query with a 3000-character comment must not change the answer.
    EXPECT_EQ(posted.bindings.size(), 2u);

    // Neuron subClassOf Cell is asserted, so its ASK is true; Neuron subClassOf Neuron is not, so
    // its ASK is false.
    for (const auto& [ask, expected] :
         std::vector<std::pair<std::string, bool>>{{"Cell", true}, {"Neuron", false}}) {
        const auto answer = query_endpoint(
            server.endpoint(),
            "ASK FROM <http://example.org/cells> { <http://example.org/cell#Neuron> "
            "<http://www.w3.org/2000/01/rdf-schema#subClassOf> <http://example.org/cell#" +
                ask + "> }",
            query_limit_seconds);
        ASSERT_TRUE(answer.boolean.has_value());
        EXPECT_EQ(*answer.boolean, expected) << ask;
    }

    // FAIL is reached only if the malformed query returns normally; otherwise the ProtocolError
    // must carry the HTTP status 400.
    try {
        query_endpoint(server.endpoint(), "SELEC ?s WHERE { ?s ?p ?o }", query_limit_seconds);
        FAIL() << "a malformed query was answered";
    } catch (const ProtocolError& e) {
        EXPECT_THAT(e.what(), HasSubstr("HTTP 400"));
    }
}

} // namespace
} // namespace varnelo::sparql
