#include "gateway/settings/configuration_file.h"

#include "gateway/settings/limits.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace gateway;

namespace {

std::vector<std::string> problems(const std::string& text) {
    return read_configuration_text(text, "f").problems;
}

// The one problem of that text.
std::string problem(const std::string& text) {
    const std::vector<std::string> found = problems(text);
    EXPECT_EQ(found.size(), 1U) << text;
    return found.empty() ? "" : found.front();
}

// ["BEGIN0", "BEGIN1", ...]
std::string array_of(std::size_t count, const std::string& begin) {
    std::ostringstream text;
    text << '[';
    for (std::size_t i = 0; i < count; ++i)
        text << '"' << begin << i << "\", ";
    text << ']';
    return text.str();
}

} // namespace

TEST(ConfigurationFile, OfNothingHasTheDefaults) {
    const configuration_text told = read_configuration_text("# nothing\n", "f");
    EXPECT_TRUE(told.problems.empty());
    EXPECT_TRUE(told.lines.empty());
    EXPECT_EQ(told.values.listen, settings().listen);
    EXPECT_EQ(told.values.anonymous, role::none);
    EXPECT_FALSE(told.values.insecure);
    EXPECT_FALSE(told.values.metrics_crosspoints);
    EXPECT_FALSE(told.values.has_tls());
}

TEST(ConfigurationFile, TakesEachOfItsKeys) {
    const configuration_text told = read_configuration_text(R"(
listen = ["127.0.0.1:1", "[::1]:2", "127.0.0.1:1"]
hosts = ["Router.Example", "192.0.2.1"]
items = "/items"
run = "/run"
state = "/state"
insecure = true
anonymous = "view"
proxies = ["192.0.2.9", "2001:DB8::1"]

[tls]
certificate = "/c.pem"
key = "/k.pem"

[metrics]
crosspoints = true
)",
                                                            "f");
    EXPECT_EQ(told.problems, std::vector<std::string>());
    EXPECT_EQ(told.values.listen, (std::vector<listen_address>{{"127.0.0.1", 1}, {"::1", 2}}));
    EXPECT_EQ(told.values.hosts, (std::vector<std::string>{"router.example", "192.0.2.1"}));
    EXPECT_EQ(told.values.items, "/items");
    EXPECT_EQ(told.values.run, "/run");
    EXPECT_EQ(told.values.state, "/state");
    EXPECT_EQ(told.values.tls_certificate, "/c.pem");
    EXPECT_EQ(told.values.tls_key, "/k.pem");
    EXPECT_TRUE(told.values.insecure);
    EXPECT_EQ(told.values.anonymous, role::view);
    EXPECT_EQ(told.values.proxies, (std::vector<std::string>{"192.0.2.9", "2001:db8::1"}));
    EXPECT_EQ(told.lines.at("listen"), 2U);
    EXPECT_TRUE(told.values.metrics_crosspoints);
    EXPECT_EQ(told.lines.at("tls.key"), 13U);
}

TEST(ConfigurationFile, TakesOneTextForAListOfOne) {
    const configuration_text told = read_configuration_text(
        "listen = \"[::1]:2\"\nhosts = \"router\"\nproxies = \"192.0.2.9\"\ntls.key = \"/k\"\n", "f");
    EXPECT_EQ(told.problems, std::vector<std::string>());
    EXPECT_EQ(told.values.listen, (std::vector<listen_address>{{"::1", 2}}));
    EXPECT_EQ(told.values.hosts, std::vector<std::string>{"router"});
    EXPECT_EQ(told.values.proxies, std::vector<std::string>{"192.0.2.9"});
    EXPECT_EQ(told.values.tls_key, "/k");
}

TEST(ConfigurationFile, TellsAnUnknownKeyWithThoseThereAre) {
    EXPECT_EQ(
        problem("\nport = 1\n"),
        "f:2: there is no key \"port\"; possible: listen, hosts, items, run, state, "
        "insecure, anonymous, proxies, site, [tls], [history], [metrics], [nats], [[wall]], [[videohub]], "
        "[[peer]]");
    EXPECT_EQ(problem("[tls]\nca = \"/x\"\n"), "f:2: there is no key \"tls.ca\"; possible: certificate, key");
    EXPECT_EQ(
        problem("\n[access]\nx = 1\n"),
        "f:2: there is no key \"access\"; possible: listen, hosts, items, run, state, insecure, anonymous, "
        "proxies, site, [tls], [history], [metrics], [nats], [[wall]], [[videohub]], [[peer]]");
    EXPECT_EQ(problem("\"\" = 1"),
              "f:1: there is no key \"\"; possible: listen, hosts, items, run, state, insecure, "
              "anonymous, proxies, site, [tls], [history], [metrics], [nats], [[wall]], [[videohub]], "
              "[[peer]]");
}

TEST(ConfigurationFile, TellsAWrongTypeWithWhatIsPossible) {
    const std::string listen =
        "; possible: \"ADDRESS:PORT\" such as \"127.0.0.1:8400\" or \"[::1]:8400\", or an array of up to 16";
    EXPECT_EQ(problem("listen = 8400"), "f:1: listen cannot be a whole number" + listen);
    EXPECT_EQ(problem("listen = [\"127.0.0.1:1\", 2]"),
              "f:1: listen has a value that cannot be a whole number" + listen);
    EXPECT_EQ(problem("listen = []"), "f:1: listen has 0 values" + listen);
    EXPECT_EQ(problem("listen = {}"), "f:1: listen cannot be a table" + listen);
    EXPECT_EQ(problem("insecure = \"yes\""), "f:1: insecure cannot be a text; possible: true, false");
    EXPECT_EQ(problem("insecure = 1.5"), "f:1: insecure cannot be a number; possible: true, false");
    EXPECT_EQ(problem("state = true"), "f:1: state cannot be a boolean; possible: a path that begins with /");
    EXPECT_EQ(problem("run = 1979-05-27"), "f:1: run cannot be a date; possible: a path that begins with /");
    EXPECT_EQ(
        problem("anonymous = 07:32:00"),
        "f:1: anonymous cannot be a time; possible: \"none\", \"view\", \"operate\", \"lock\", \"admin\"");
    EXPECT_EQ(problem("items = 1979-05-27T07:32:00Z"),
              "f:1: items cannot be a date and time; possible: a path that begins with /");
    EXPECT_EQ(problem("tls = []"),
              "f:1: tls cannot be an array; possible: a table [tls] with certificate and key");
    EXPECT_EQ(problem("metrics = true"),
              "f:1: metrics cannot be a boolean; possible: a table [metrics] with crosspoints");
    EXPECT_EQ(problem("metrics.crosspoints = 1"),
              "f:1: metrics.crosspoints cannot be a whole number; possible: true, false");
    EXPECT_EQ(problem("[metrics]\nall = 1"), "f:2: there is no key \"metrics.all\"; possible: crosspoints");
    EXPECT_EQ(problem("history = 1\n"),
              "f:1: history cannot be a whole number; possible: a table [history] with days and bytes");
}

TEST(ConfigurationFile, TellsAWrongValueWithWhatIsPossible) {
    EXPECT_EQ(
        problem("\n\nlisten = \"localhost:8400\""),
        "f:3: listen cannot be \"localhost:8400\"; possible: \"ADDRESS:PORT\" such as \"127.0.0.1:8400\" or "
        "\"[::1]:8400\", or an array of up to 16");
    EXPECT_EQ(problem("hosts = [\"good\", \"router:8400\"]"),
              "f:1: hosts cannot be \"router:8400\"; possible: a name or address without a port such as "
              "\"router.example\", or an array of up to 64");
    EXPECT_EQ(problem("proxies = \"10.0.0.0/8\""), "f:1: proxies cannot be \"10.0.0.0/8\"; possible: an "
                                                   "address such as \"192.0.2.1\", or an array of up "
                                                   "to 64");
    EXPECT_EQ(
        problem("anonymous = \"root\""),
        "f:1: anonymous cannot be \"root\"; possible: \"none\", \"view\", \"operate\", \"lock\", \"admin\"");
    EXPECT_EQ(problem("state = \"here\""),
              "f:1: state cannot be \"here\"; possible: a path that begins with /");
    EXPECT_EQ(problem("items = \"/a\\u0000\\u001b\\nb\""),
              "f:1: items cannot be \"/a???b\"; possible: a path that begins with /");
}

TEST(ConfigurationFile, TakesEachWall) {
    const configuration_text told = read_configuration_text(R"(
[[wall]]
addresses = ["192.0.2.1", "::FFFF:192.0.2.2"]
role = "operate"

[[wall]]
addresses = "2001:DB8::1"
)",
                                                            "f");
    EXPECT_EQ(told.problems, std::vector<std::string>());
    EXPECT_EQ(told.values.walls, (std::vector<wall>{{{"192.0.2.1", "192.0.2.2"}, role::operate},
                                                    {{"2001:db8::1"}, role::view}}));
}

TEST(ConfigurationFile, TellsWhatIsNoWall) {
    EXPECT_EQ(problem("wall = 1"),
              "f:1: wall cannot be a whole number; possible: up to 64 tables [[wall]], each with addresses "
              "and role");
    EXPECT_EQ(problem("[wall]\nrole = \"view\"").substr(0, 28), "f:1: wall cannot be a table;");
    EXPECT_EQ(problem("\n[[wall]]\nrole = \"view\""),
              "f:2: a wall has no addresses; possible: addresses = [\"192.0.2.1\", ...]");
    EXPECT_EQ(
        problem("[[wall]]\naddresses = \"192.0.2.0/24\""),
        "f:2: wall.addresses cannot be \"192.0.2.0/24\"; possible: an address such as \"192.0.2.1\", or "
        "an array of up to 64");
    EXPECT_EQ(problem("[[wall]]\naddresses = \"192.0.2.1\"\nrole = \"root\""),
              "f:3: wall.role cannot be \"root\"; possible: \"none\", \"view\", \"operate\", \"lock\", "
              "\"admin\"");
    EXPECT_EQ(problem("[[wall]]\naddresses = \"192.0.2.1\"\nname = \"x\""),
              "f:3: there is no key \"wall.name\"; possible: addresses, role");
}

TEST(ConfigurationFile, TellsAllThatIsWrong) {
    EXPECT_EQ(problems("port = 1\ninsecure = 2\n[tls]\nkey = 3\n").size(), 3U);
}

TEST(ConfigurationFile, TellsWhereItIsNoToml) {
    for (const std::string text : {"\nlisten = ", "\nlisten = \"a", "\nrun = \"/a\"\nrun = \"/b\"", "\n= 1",
                                   "\nx", "\nx = t\x14s", "\n[tls", "\nrun = \"\xff\""}) {
        const std::string told = problem(text);
        EXPECT_TRUE(told.starts_with("f:2: this is no TOML: ") || told.starts_with("f:3: this is no TOML: "))
            << told;
        EXPECT_EQ(told.find_first_of("\n\x14"), std::string::npos) << told;
    }
    EXPECT_EQ(problems("run = " + std::string(100000, '[')).size(), 1U) << "arrays within each other";
}

TEST(ConfigurationFile, HasSoManyValues) {
    EXPECT_EQ(problems("hosts = " + array_of(hosts_limit, "h")).size(), 0U);
    EXPECT_EQ(problems("hosts = " + array_of(hosts_limit + 1, "h")).size(), 1U);
    EXPECT_EQ(problems("listen = " + array_of(listen_addresses_limit, "127.0.0.1:1")).size(), 0U);
    EXPECT_EQ(problems("listen = " + array_of(listen_addresses_limit + 1, "127.0.0.1:1")).size(), 1U);
    EXPECT_EQ(problems("proxies = " + array_of(proxies_limit, "192.0.2.")).size(), 0U);
    EXPECT_EQ(problems("proxies = " + array_of(proxies_limit + 1, "192.0.2.")).size(), 1U);
    EXPECT_EQ(problems("[[wall]]\naddresses = " + array_of(wall_addresses_limit, "192.0.2.")).size(), 0U);
    EXPECT_EQ(problems("[[wall]]\naddresses = " + array_of(wall_addresses_limit + 1, "192.0.2.")).size(), 1U);
    std::string walls;
    for (std::size_t wall = 0; wall < walls_limit; ++wall)
        walls += "[[wall]]\naddresses = \"192.0.2.1\"\n";
    EXPECT_EQ(problems(walls).size(), 0U);
    EXPECT_EQ(problems(walls + "[[wall]]\naddresses = \"192.0.2.1\"\n").size(), 1U);
}

TEST(ConfigurationFile, HistoryHasDaysAndBytesOrNone) {
    const configuration_text usual = read_configuration_text("", "f");
    EXPECT_EQ(usual.values.history_days, 90);
    EXPECT_EQ(usual.values.history_bytes, 1073741824);
    const configuration_text told = read_configuration_text("[history]\ndays = 7\nbytes = 16777216\n", "f");
    EXPECT_EQ(told.problems, std::vector<std::string>());
    EXPECT_EQ(told.values.history_days, 7);
    EXPECT_EQ(told.values.history_bytes, 16777216);
    EXPECT_EQ(read_configuration_text("[history]\ndays = 0\nbytes = 0\n", "f").problems,
              std::vector<std::string>());
    EXPECT_EQ(problem("[history]\ndays = 3651\n"),
              "f:2: history.days cannot be 3651; possible: 1 to 3650, or 0 for no history");
    EXPECT_EQ(
        problem("[history]\nbytes = 16777215\n"),
        "f:2: history.bytes cannot be 16777215; possible: 16777216 to 109951162777600, or 0 for no history");
    EXPECT_EQ(
        problem("[history]\nbytes = \"1 GiB\"\n"),
        "f:2: history.bytes cannot be a text; possible: 16777216 to 109951162777600, or 0 for no history");
}

TEST(ConfigurationFile, TakesTheKeysOfSites) {
    const configuration_text told = read_configuration_text(R"(
site = "north"

[nats]
servers = ["nats://127.0.0.1:4222", "tls://broker.example:4222", "nats://[::1]:4222"]
credentials = "/user"
tls = "/authority.pem"

[[peer]]
site = "south-2"

[[peer]]
site = "control_room"
role = "lock"
)",
                                                            "f");
    EXPECT_EQ(told.problems, std::vector<std::string>());
    const site_settings& sites = told.values.sites;
    EXPECT_EQ(sites.site, "north");
    EXPECT_EQ(sites.servers, (std::vector<std::string>{"nats://127.0.0.1:4222", "tls://broker.example:4222",
                                                       "nats://[::1]:4222"}));
    EXPECT_EQ(sites.credentials, "/user");
    EXPECT_TRUE(sites.tls);
    EXPECT_EQ(sites.tls_authority, "/authority.pem");
    EXPECT_EQ(sites.peers,
              (std::vector<peer_site>{{"south-2", role::operate}, {"control_room", role::lock}}));
    EXPECT_EQ(told.lines.at("nats"), 4U);
    EXPECT_EQ(told.lines.at("peer.site"), 13U);
}

TEST(ConfigurationFile, TellsWrongKeysOfSites) {
    const std::string name = "; possible: 1 to 32 letters, digits, - and _";
    EXPECT_EQ(problem("site = \"a.b\""), "f:1: site cannot be \"a.b\"" + name);
    EXPECT_EQ(problem("site = \"\""), "f:1: site cannot be \"\"" + name);
    EXPECT_EQ(problem("site = 5"), "f:1: site cannot be a whole number" + name);
    EXPECT_EQ(problem("nats = 1"), "f:1: nats cannot be a whole number; possible: a table [nats] with "
                                   "servers, credentials, tls and history");
    EXPECT_EQ(problem("[nats]\nport = 1"),
              "f:2: there is no key \"nats.port\"; possible: servers, credentials, tls, history");
    for (const std::string server : {"127.0.0.1:4222", "nats://", "nats://host", "nats://host:0",
                                     "nats://user:secret@host:4222", "nats://ho st:1", "nats://h:70000"})
        EXPECT_TRUE(problem("[nats]\nservers = \"" + server + "\"")
                        .starts_with("f:2: nats.servers cannot be \"" + server + "\"; possible: "))
            << server;
    EXPECT_EQ(problem("[nats]\ntls = 1"),
              "f:2: nats.tls cannot be a whole number; possible: true, false, a path that begins with /");
    EXPECT_EQ(problem("[peer]\nsite = \"a\""),
              "f:1: peer cannot be a table; possible: up to 64 tables [[peer]] with site, role and history");
    EXPECT_EQ(problem("[[peer]]\nrole = \"view\""), "f:1: [[peer]] has no site; possible: site = \"NAME\"");
    EXPECT_EQ(problem("[[peer]]\nsite = \"a\"\n[[peer]]\nsite = \"a\""),
              "f:4: peer.site is \"a\" for the second time" + name);
    EXPECT_EQ(problem("[[peer]]\nsite = \"a\"\nrole = \"admin\""),
              "f:3: peer.role cannot be \"admin\"; possible: \"view\", \"operate\", \"lock\"");
}
