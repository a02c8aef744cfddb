// frostel-cli's audit commands on a real archive file, changed behind its back with the
// sqlite3 program as someone covering their tracks would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "archive/mission_archive.h"
#include "archive/pg_schema.h"
#include "platform/archive_setting.h"
#include "tests/cli/cli_output.h"
#include "tests/support/archive_rig.h"
#include "tests/support/file_text.h"
#include "tests/support/pdf_text.h"
#include "tests/support/process.h"

namespace frostel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::_;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

struct AuditCommands : ::testing::Test {
    fs::path folder =
        fs::temp_directory_path() / ("frostel-cli-audit-" + std::to_string(::getpid()));

    void SetUp() override {
        fs::create_directories(folder / "kept");
        archive::MissionArchive archive(QString::fromStdString(archive_file("kept").string()),
                                        archive::MissionArchive::Access::kReadWrite,
                                        {"os:anna", "Anna Berg", "pc-7"});
        ASSERT_TRUE(archive.is_open());
        for (const archive::AuditEvent& event :
             {archive::setting_changed("port", "1", "4"),
              archive::file_written("CSV", "/data/week 49, \"cold\".csv", std::string(64, 'f')),
              archive::record_verified(1, "INTACT"),
              archive::download_not_archived("line one\nline\ttwo \\ three")}) {
            ASSERT_TRUE(archive.record_event(event));
        }
    }
    void TearDown() override { fs::remove_all(folder); }

    // Where frostel-cli runs, and in which time zone: on the "kept" archive unless a test
    // says otherwise.
    std::vector<std::string> place{"--data-folder", (folder / "kept").string()};
    std::string zone = "UTC";

    [[nodiscard]] fs::path archive_file(const std::string& name) const {
        return folder / name / "frostel-archive.sqlite";
    }
    // frostel-cli at `place`, `input` on standard input as a person would type the passwords.
    [[nodiscard]] ProcessResult as(const std::string& input, std::vector<std::string> words) const {
        words.insert(words.begin(), place.begin(), place.end());
        words.insert(words.begin(), {"sh", "-c", "printf '%s' \"$0\" | \"$@\"", input, "env",
                                     "TZ=" + zone, FROSTEL_CLI});
        return run_process(words);
    }
    // Accounts turned on, "root" their administrator; on a shared archive by its schema
    // owner, at `owners` (the owner's address of it).
    void turn_on_accounts(const QString& owners = {}) {
        const std::vector<std::string> here = place;
        if (!owners.isEmpty()) {
            place = {"--archive", owners.toStdString()};
        }
        const ProcessResult init = as("root-password\nroot-password\n",
                                      {"users", "init", "--admin", "root", "--name", "Rita Root"});
        const bool on_a_file = !place.at(1).starts_with("postgres");
        place = here;
        // A file its PC's users can write says what it can promise; a server says nothing.
        ASSERT_THAT(init, exits(0));
        EXPECT_EQ(init.out.find("found only against a head kept elsewhere") != std::string::npos,
                  on_a_file);
    }
    // Someone added by root, who changed the password given once to "<id>-password".
    void add_person(const std::string& id, const std::string& name, const char* role) const {
        const ProcessResult added =
            by("root", {"users", "add", id, "--name", name, "--role", role});
        ASSERT_THAT(added, exits(0));
        ASSERT_THAT(as(added.out.substr(0, 16) + "\n" + id + "-password\n",
                       {"--user", id, "users", "passwd"}),
                    exits(0));
    }
    // Signed in as `id` with the password "<id>-password".
    [[nodiscard]] ProcessResult by(const std::string& id, std::vector<std::string> words) const {
        words.insert(words.begin(), {"--user", id});
        return as(id + "-password\n", words);
    }
    // "audit" or "archive" `words` on the archive in folder `name`.
    [[nodiscard]] ProcessResult command(const char* command, const std::string& name,
                                        std::vector<std::string> words,
                                        const std::string& zone = "UTC") const {
        words.insert(words.begin(), {"env", "TZ=" + zone, FROSTEL_CLI, "--data-folder",
                                     (folder / name).string(), command});
        return run_process(words);
    }
    [[nodiscard]] ProcessResult audit(const std::string& name, std::vector<std::string> words,
                                      const std::string& zone = "UTC") const {
        return command("audit", name, std::move(words), zone);
    }
    // One download kept at `location` as record 1.
    static void archive_a_record(const QString& location) {
        ArchiveRig rig;
        archive::MissionArchive archive(location);
        ASSERT_TRUE(archive.archive(
            rig.download(ArchiveRig::mission("Fridge 2", {2026, 1, 5, 8, 0, 0}, 40)), rig.stamp));
    }
};

// RFC 4180 records: fields split at commas outside quotes, "" inside quotes a quote.
std::vector<std::vector<std::string>> csv_records(const std::string& text) {
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            records.back().back() += text[++i];
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == ',') {
            records.back().emplace_back();
        } else if (!quoted && c == '\r' && text.compare(i, 2, "\r\n") == 0) {
            records.emplace_back(1);
            ++i;
        } else {
            records.back().back() += c;
        }
    }
    records.pop_back();  // after the last line break
    return records;
}

TEST_F(AuditCommands, ListVerifyAndAnExportThatAnyoneCanRecomputeTheChainFrom) {
    const ProcessResult list = audit("kept", {"list", "--record", "1"});
    ASSERT_THAT(list, exits(0));
    std::vector<std::string> fields = split(list.out, '\t');
    ASSERT_EQ(fields.size(), 9u) << list.out;
    const QDateTime utc =
        QDateTime::fromString(QString::fromStdString(fields[1]), Qt::ISODateWithMs);
    EXPECT_TRUE(utc.isValid() && utc.timeSpec() == Qt::UTC && fields[1].size() == 24) << fields[1];
    fields.erase(fields.begin() + 1);
    EXPECT_EQ(fields, (std::vector<std::string>{"3", "os:anna", "pc-7", "verified", "record:1", "",
                                                "INTACT", "\n"}));
    EXPECT_TRUE(audit("kept", {"list", "--user", "os:bo"}).out.empty());
    const ProcessResult all = audit("kept", {"list", "--since", "2000-01-01"});
    EXPECT_THAT(all.out,
                HasSubstr("\tdownload-not-archived\t\t\t\tline one\\nline\\ttwo \\\\ three\n"));
    {
        // Texts a spreadsheet would run, typed in by someone at a workstation named to match.
        archive::MissionArchive archive(QString::fromStdString(archive_file("kept").string()),
                                        archive::MissionArchive::Access::kReadWrite,
                                        {"os:bo", "Bo", "+pc-8"});
        ASSERT_TRUE(archive.record_event(
            {"limits-set", "=HYPERLINK(\"x\")", "-3.5", "@SUM(A1)", "'as typed"}));
    }

    // The chain hashes UTC milliseconds: the PC's time zone changes nothing.
    const ProcessResult berlin = audit("kept", {"verify"}, "Europe/Berlin");
    ASSERT_THAT(berlin, exits(0, StartsWith("INTACT 5 EVENTS, HEAD 5:")));
    EXPECT_EQ(audit("kept", {"verify"}).out, berlin.out);
    const std::string head = berlin.out.substr(24, 64);

    const fs::path csv = folder / "trail.csv";
    ASSERT_THAT(audit("kept", {"export", csv.string()}), exits(0, "HEAD 5:" + head + '\n'));
    std::ifstream in(csv, std::ios::binary);
    auto records = csv_records({std::istreambuf_iterator<char>(in), {}});
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0],
              (std::vector<std::string>{"sequence", "utc", "user", "workstation", "action",
                                        "object", "old", "new", "reason", "hash"}));
    EXPECT_EQ(records[2][5], "file:/data/week 49, \"cold\".csv");
    EXPECT_EQ(std::vector(records[5].begin() + 2, records[5].end() - 1),
              (std::vector<std::string>{"os:bo", "'+pc-8", "limits-set", "'=HYPERLINK(\"x\")",
                                        "'-3.5", "'@SUM(A1)", "''as typed"}));
    // A reader takes one leading apostrophe off any field that begins with one.
    for (auto& record : records) {
        for (std::string& field : record) {
            if (field.starts_with('\'')) {
                field.erase(0, 1);
            }
        }
    }
    std::string chain(64, '0');
    for (std::size_t r = 1; r < records.size(); ++r) {
        std::vector<std::string> fields = records[r];
        fields[1] = std::to_string(
            QDateTime::fromString(QString::fromStdString(fields[1]), Qt::ISODateWithMs)
                .toMSecsSinceEpoch());
        QByteArray text = QByteArray::fromStdString(chain);
        for (std::size_t f = 0; f < 9; ++f) {
            text += '\n' + QByteArray::fromStdString(fields[f])
                               .replace("\\", "\\\\")
                               .replace("\n", "\\n")
                               .replace("\t", "\\t");
        }
        chain = QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().toStdString();
        EXPECT_EQ(chain, fields[9]) << "row " << r;
    }
    EXPECT_EQ(chain, head);
}

// Someone who can write the file rewrites the trail by the documented formula: a row changed
// and every row after it hashed again, or the tail cut with SQLite's counter set back. The
// chain alone holds; a head an earlier printout named does not.
TEST_F(AuditCommands, AHeadKeptElsewhereFindsARewrittenTrail) {
    const ProcessResult anchored = audit("kept", {"anchor"});
    ASSERT_THAT(anchored, exits(0, StartsWith("HEAD 4:")));
    const std::string anchor = anchored.out.substr(5, 2 + 64);
    const fs::path anchors = folder / "anchors.txt";
    std::ofstream(anchors) << "\n" << anchored.out << "HEAD 0:" << std::string(64, '0') << '\n';
    EXPECT_THAT(audit("kept", {"verify", "--anchor", anchor}), exits(0));
    EXPECT_THAT(audit("kept", {"verify", "--anchors", anchors.string()}), exits(0));

    std::vector<archive::ChainedRow> rows;
    {
        archive::MissionArchive archive(QString::fromStdString(archive_file("kept").string()));
        ASSERT_TRUE(archive.store().for_each_chained_row(
            [&](const archive::ChainedRow& row) { rows.push_back(row); }));
    }
    ASSERT_EQ(rows.size(), 4u);
    // Row 2 says another file, and rows 2 to 4 are chained again after it.
    std::string rechained = "DROP TRIGGER audit_events_kept;";
    std::string previous = rows[0].hash;
    rows[1].row.object = "file:/elsewhere.csv";
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::string hash = archive::row_hash(previous, rows[r].row);
        rechained += " UPDATE audit_events SET object = '" + rows[r].row.object +
                     "', previous_hash = '" + previous + "', hash = '" + hash +
                     "' WHERE sequence = " + std::to_string(rows[r].row.sequence) + ";";
        previous = hash;
    }
    const struct {
        const char* name;
        std::string sql;
    } rewrites[] = {
        {"rechained", rechained},
        {"cut",
         "DROP TRIGGER audit_events_not_removed; DELETE FROM audit_events WHERE sequence"
         " = 4; UPDATE sqlite_sequence SET seq = 3 WHERE name = 'audit_events';"},
    };
    for (const auto& [name, sql] : rewrites) {
        SCOPED_TRACE(name);
        fs::copy(folder / "kept", folder / name, fs::copy_options::recursive);
        ASSERT_THAT(run_process({"sqlite3", archive_file(name).string(), sql}), exits(0));
        EXPECT_THAT(audit(name, {"verify"}), exits(0, StartsWith("INTACT ")));
        EXPECT_THAT(
            audit(name, {"verify", "--anchor", "HEAD 1:" + rows[0].hash, "--anchor", anchor}),
            exits(1, "ANCHOR 4 NOT HELD\n"));
        EXPECT_THAT(audit(name, {"verify", "--anchors", anchors.string()}),
                    exits(1, "ANCHOR 4 NOT HELD\n"));
    }
    EXPECT_THAT(audit("kept", {"verify", "--anchor", "4:" + std::string(63, 'a')}), exits(2));
    EXPECT_THAT(audit("kept", {"verify", "--anchors", (folder / "none").string()}), exits(2));
}

TEST_F(AuditCommands, AnArchiveFileOrASharedArchiveNamedByArchive) {
    EXPECT_THAT(run_process({"env", "TZ=UTC", FROSTEL_CLI, "--archive",
                             archive_file("kept").string(), "audit", "verify"}),
                exits(0, StartsWith("INTACT 4 EVENTS, HEAD 4:")));

    const char* server = std::getenv("FROSTEL_TEST_PG");
    if (server == nullptr) {
        GTEST_SKIP() << "FROSTEL_TEST_PG names no test server";
    }
    const std::string database = "frostel_cli_" + std::to_string(::getpid());
    ASSERT_THAT(run_process({"psql", "-q", server, "-c", "DROP DATABASE IF EXISTS " + database,
                             "-c", "CREATE DATABASE " + database}),
                exits(0));
    std::string address = server;
    address.replace(address.find("/postgres?"), 10, "/" + database + "?");
    const auto cli = [&](const std::string& action) {
        return run_process({FROSTEL_CLI, "--archive", address, "archive", action});
    };
    const std::string version = std::to_string(archive::pg_schema_version());
    EXPECT_EQ(cli("migrate").out, "MIGRATED FROM 0 TO " + version + "\n");
    EXPECT_THAT(cli("migrate"), exits(0, "UP TO DATE AT " + version + "\n", ""));
    EXPECT_THAT(cli("list"), exits(0, ""));
}

// "archive use" points a program folder at another archive only once that archive opens, and
// never keeps a password; the archive in use until then enters the change.
TEST_F(AuditCommands, ArchiveUseSetsTheProgramFoldersArchiveOnlyWhenItOpens) {
    const fs::path program = folder / "program";
    fs::create_directories(program);
    fs::create_directories(folder / "other");
    archive_a_record(QString::fromStdString(archive_file("other").string()));
    { std::ofstream(folder / "notes.sqlite") << "not an archive\n"; }
    place = {"--program-folder", program.string(), "--data-folder", (folder / "kept").string()};
    const auto setting = [&] {
        return platform::read_archive_setting(QString::fromStdString(program.string()))
            .toStdString();
    };
    struct Case {
        const char* name;
        std::string location;
        int exit_code;
        std::string said;
    };
    const std::string other = archive_file("other").string();
    for (const Case& refused :
         {Case{"no archive", (folder / "notes.sqlite").string(), 1, "cannot be used"},
          Case{"a password", "postgresql://ward:s3cret@localhost/frostel", 1, "password"},
          Case{"no address", "postgresql://", 1, "the archive was not changed"}}) {
        const ProcessResult run = as("", {"archive", "use", refused.location});
        EXPECT_THAT(run, exits(refused.exit_code, "", HasSubstr(refused.said))) << refused.name;
        EXPECT_THAT(run.err, Not(HasSubstr("s3cret"))) << refused.name;
        EXPECT_EQ(setting(), "") << refused.name;
    }
    EXPECT_THAT(as("", {"archive", "use", other}), exits(0, "ARCHIVE IN USE: " + other + "\n"));
    EXPECT_EQ(setting(), other);
    EXPECT_THAT(audit("kept", {"list"}).out,
                HasSubstr("setting-changed\tsetting:shared archive\t\t" + other));
    EXPECT_THAT(as("", {"archive", "use", ""}),
                exits(0, "ARCHIVE IN USE: the data folder's own archive\n"));
    EXPECT_EQ(setting(), "");
}

// With accounts on, only an administrator points the program folder at another archive.
TEST_F(AuditCommands, OnlyAnAdministratorChoosesTheArchive) {
    const fs::path program = folder / "program";
    fs::create_directories(program);
    place = {"--program-folder", program.string(), "--data-folder", (folder / "kept").string()};
    turn_on_accounts();
    add_person("olga", "Olga Ost", "operator");
    EXPECT_THAT(by("olga", {"archive", "use", archive_file("kept").string()}),
                exits(3, "", HasSubstr("may not run archive use")));
    EXPECT_THAT(by("root", {"archive", "use", archive_file("kept").string()}),
                exits(0, HasSubstr("ARCHIVE IN USE")));
}

TEST_F(AuditCommands, VerifyNamesTheFirstRowEditedRemovedOrMoved) {
    const std::string unguarded =
        "DROP TRIGGER audit_events_kept; DROP TRIGGER audit_events_not_removed; ";
    const struct {
        const char* name;
        std::string sql;
        const char* verdict;
    } cases[] = {
        {"edited", "UPDATE audit_events SET new_value = '9' WHERE sequence = 2",
         "BROKEN AT 2: the row was edited\n"},
        {"removed", "DELETE FROM audit_events WHERE sequence = 3",
         "BROKEN AT 3: the row is missing\n"},
        {"last-removed", "DELETE FROM audit_events WHERE sequence = 4",
         "BROKEN AT 4: the row is missing\n"},
        {"moved",
         "UPDATE audit_events SET sequence = -2 WHERE sequence = 2;"
         " UPDATE audit_events SET sequence = 2 WHERE sequence = 3;"
         " UPDATE audit_events SET sequence = 3 WHERE sequence = -2",
         "BROKEN AT 2: the row is out of order\n"},
    };
    for (const auto& c : cases) {
        fs::create_directories(folder / c.name);
        fs::copy_file(archive_file("kept"), archive_file(c.name));
        const ProcessResult changed =
            run_process({"sqlite3", archive_file(c.name).string(), unguarded + c.sql});
        ASSERT_THAT(changed, exits(0)) << c.name;
        EXPECT_THAT(audit(c.name, {"verify"}), exits(1, c.verdict)) << c.name;
        // The records are no better than the trail behind them.
        EXPECT_THAT(command("archive", c.name, {"verify"}), exits(1, c.verdict)) << c.name;
    }
}

// A copy of an archive of the previous version on media that cannot be written: every
// reading command reads it as it is, says so once, and changes nothing.
TEST_F(AuditCommands, AnOlderArchiveIsReadWhereItCannotBeWritten) {
    const fs::path file = archive_file("kept");
    {
        ArchiveRig rig;
        archive::MissionArchive archive(QString::fromStdString(file.string()));
        ASSERT_TRUE(archive.archive(
            rig.download(ArchiveRig::mission("Route 9", {2026, 1, 15, 10, 30, 0}, 40)), rig.stamp));
    }
    ASSERT_THAT(run_process({"sqlite3", file.string(),
                             "DROP TABLE outbox; DROP TABLE archive_identity;"
                             " PRAGMA user_version = 8"}),
                exits(0));
    const std::string bytes = file_text(file);
    const fs::path csv = folder / "week.csv";
    fs::permissions(file, fs::perms::owner_read);
    fs::permissions(folder / "kept", fs::perms::owner_read | fs::perms::owner_exec);
    const struct {
        std::vector<std::string> words;
        const char* out;
    } cases[] = {
        {{"archive", "list"}, "1\t4100000ABCDEF1AA\t2026-01-15 10:30:00\t40\t"},
        {{"archive", "show", "1"}, "Route 9"},
        {{"archive", "verify"}, "1\tINTACT\n"},
        {{"archive", "export", "1", "--csv", csv.string()}, ""},
    };
    for (const auto& c : cases) {
        const ProcessResult read = as("", c.words);
        EXPECT_THAT(read, exits(0, HasSubstr(c.out))) << c.words[1];
        EXPECT_EQ(occurrences(read.err, "older version"), 1) << c.words[1] << ": " << read.err;
        EXPECT_TRUE(file_text(file) == bytes) << c.words[1] << " changed the file";
    }
    EXPECT_THAT(file_text(csv), HasSubstr("\"2026-01-15 10:30:00\",4,"));
    fs::permissions(folder / "kept", fs::perms::owner_all);
}

// A download's event given another time, its own hash computed again to suit: the record
// still agrees with its event, but the row after it no longer follows, and archive verify
// fails on the chain as audit verify does.
TEST_F(AuditCommands, ArchiveVerifyHoldsTheRecordsToTheChainBehindThem) {
    archive::ChainedRow entry;
    {
        ArchiveRig rig;
        archive::MissionArchive archive(QString::fromStdString(archive_file("kept").string()));
        ASSERT_TRUE(archive.archive(
            rig.download(ArchiveRig::mission("Fridge 2", {2026, 1, 5, 8, 0, 0}, 40)), rig.stamp));
        ASSERT_TRUE(archive.for_each_event(
            {}, [&](const archive::AuditEntry& event) { entry = event.chained; }));
    }
    ASSERT_EQ(entry.row.action, archive::kDownloadArchived);
    // Verified, which enters the row that will follow the download's.
    ASSERT_THAT(command("archive", "kept", {"verify"}), exits(0, "1\tINTACT\n"));
    entry.row.utc_ms -= 3600000;
    const std::string sequence = std::to_string(entry.row.sequence);
    ASSERT_THAT(run_process({"sqlite3", archive_file("kept").string(),
                             "DROP TRIGGER audit_events_kept; UPDATE audit_events SET utc_ms = " +
                                 std::to_string(entry.row.utc_ms) + ", hash = '" +
                                 archive::row_hash(entry.previous_hash, entry.row) +
                                 "' WHERE sequence = " + sequence}),
                exits(0));
    const std::string next = std::to_string(entry.row.sequence + 1);
    EXPECT_THAT(command("archive", "kept", {"verify"}),
                exits(1, "1\tINTACT\nBROKEN AT " + next + ": the row was edited\n"));
    EXPECT_THAT(command("archive", "kept", {"verify", "1"}),
                exits(1, "1\tINTACT\nBROKEN AT " + next + ": the row was edited\n"));
}

// Accounts turned on in an archive that has a trail already: from then on every command
// needs a person, refusals say nothing more than they must, and the trail names them all.
TEST_F(AuditCommands, AccountsFromTurningThemOnToADeactivatedPerson) {
    EXPECT_THAT(as("", {"users", "list"}), exits(1));
    turn_on_accounts();
    EXPECT_THAT(as("a-password\na-password\n", {"users", "init", "--admin", "x", "--name", "X"}),
                exits(1));
    EXPECT_THAT(as("", {"archive", "list"}), exits(2));

    const ProcessResult added =
        by("root", {"users", "add", "olga", "--name", "Olga Ost", "--role", "operator"});
    ASSERT_THAT(added, exits(0));
    ASSERT_EQ(added.out.size(), 17u) << added.out;
    const std::string once = added.out.substr(0, 16);
    const auto as_olga = [&](const std::string& input, std::vector<std::string> words) {
        words.insert(words.begin(), {"--user", "olga"});
        return as(input, words);
    };
    EXPECT_THAT(as_olga(once + "\n", {"archive", "list"}),
                exits(3, _, "password must be changed\n"));
    EXPECT_THAT(as_olga(once + "\nolgas-password\n", {"users", "passwd"}), exits(0));
    EXPECT_THAT(as_olga("olgas-password\n", {"archive", "list"}), exits(0));
    EXPECT_THAT(
        as_olga("olgas-password\n", {"users", "add", "eve", "--name", "Eve", "--role", "operator"}),
        exits(3));
    EXPECT_THAT(as_olga("not-her-password\n", {"audit", "verify"}),
                exits(3, "", "sign-in refused\n"));

    // Limits set for a kept mission need a reason typed with them.
    EXPECT_THAT(by("root", {"archive", "limits", "1", "--limits", "2:8"}),
                exits(2, _, "frostel-cli: archive limits needs --reason TEXT\n"));
    ASSERT_THAT(by("root", {"users", "deactivate", "olga"}), exits(0));
    EXPECT_THAT(by("root", {"users", "setting", "idle-minutes", "30"}), exits(0));
    EXPECT_THAT(as_olga("olgas-password\n", {"archive", "list"}), exits(3));
    const ProcessResult people = by("root", {"users", "list"});
    EXPECT_THAT(people.out, StartsWith("root\tRita Root\tadministrator\tactive\t20"));
    EXPECT_THAT(people.out, HasSubstr("\nolga\tOlga Ost\toperator\tdeactivated\t20"));

    std::vector<std::string> actions;
    for (const std::string& event :
         split(by("root", {"audit", "list", "--user", "olga"}).out, '\n')) {
        if (const std::vector<std::string> field = split(event, '\t'); field.size() > 4) {
            EXPECT_EQ(field[2], "olga");
            actions.push_back(field[4]);
        }
    }
    EXPECT_EQ(actions, (std::vector<std::string>{"sign-in", "sign-in", "password-changed",
                                                 "sign-in", "sign-in", "access-refused",
                                                 "sign-in-refused", "sign-in-refused"}));
    archive::MissionArchive kept(QString::fromStdString(archive_file("kept").string()),
                                 archive::MissionArchive::Access::kReadOnly);
    archive::AuditFilter of_olga;
    of_olga.user_id = "olga";
    ASSERT_TRUE(kept.for_each_event(of_olga, [](const archive::AuditEntry& entry) {
        EXPECT_EQ(entry.full_name, "Olga Ost") << entry.chained.row.action;
    }));
    EXPECT_THAT(by("root", {"audit", "verify"}), exits(0));
}

// Accounts changed behind the program's back, each in a copy of the archive: a role, a
// password hash copied from another person, a lock lifted, a person removed or one added by
// hand. The chain still holds; the rows are not what their events made them.
TEST_F(AuditCommands, AnAccountRowChangedByHandFailsAuditVerify) {
    turn_on_accounts();
    add_person("olga", "Olga Ost", "operator");
    add_person("rolf", "Rolf Rahm", "reviewer");
    // Every change the program makes keeps the rows and their events together.
    ASSERT_THAT(by("root", {"users", "role", "rolf", "approver"}), exits(0));
    for (int guess = 0; guess < 5; ++guess) {
        ASSERT_THAT(as("a guess\n", {"--user", "rolf", "archive", "list"}), exits(3));
    }
    ASSERT_THAT(by("root", {"users", "reset", "olga"}), exits(0));
    ASSERT_THAT(by("root", {"audit", "verify"}), exits(0, StartsWith("INTACT ")));

    const struct {
        const char* name;
        std::string sql;
        std::string said;
    } changes[] = {
        {"role", "UPDATE people SET role = 'administrator' WHERE id = 'olga'", "olga: role"},
        {"copied",
         "UPDATE people SET password_hash = (SELECT password_hash FROM people"
         " WHERE id = 'root') WHERE id = 'olga'",
         "olga: password"},
        {"unlocked", "UPDATE people SET locked = 0, failures = 0 WHERE id = 'rolf'", "rolf: state"},
        {"removed",
         "DROP TRIGGER people_kept; DELETE FROM password_history WHERE person ="
         " 'olga'; DELETE FROM people WHERE id = 'olga'",
         "olga: removed"},
        {"added",
         "INSERT INTO people SELECT 'mallory', 'Mallory', role, password_hash, 0, 0, 0,"
         " 0, created_utc_ms FROM people WHERE id = 'root'",
         "mallory: made by no event"},
    };
    const std::vector<std::string> kept = place;
    for (const auto& [name, sql, said] : changes) {
        SCOPED_TRACE(name);
        fs::copy(folder / "kept", folder / name, fs::copy_options::recursive);
        ASSERT_THAT(run_process({"sqlite3", archive_file(name).string(), sql}), exits(0));
        place = {"--data-folder", (folder / name).string()};
        EXPECT_THAT(
            by("root", {"audit", "verify"}),
            exits(1, "ACCOUNT " + said.substr(0, said.find(':')) + " IS NOT AS ITS EVENTS MADE IT" +
                         said.substr(said.find(':')) + '\n'));
        place = kept;
    }
}

// An inspector checks a bundle from its files alone: every file against SHA256SUMS, every
// event against its own hash, every signature against its event, and the head against the
// one mailed separately. Someone who edits a file and writes SHA256SUMS anew is still found.
TEST_F(AuditCommands, AnInspectorChecksABundleRowByRow) {
    archive_a_record(QString::fromStdString(archive_file("kept").string()));
    turn_on_accounts();
    add_person("rolf", "Rolf Rahm", "reviewer");
    ASSERT_THAT(by("rolf", {"sign", "1", "--meaning", "reviewed", "--comment", "fine"}), exits(0));
    const fs::path bundle = folder / "bundle";
    ASSERT_THAT(by("rolf", {"archive", "bundle", "1", bundle.string()}), exits(0));
    const std::string sums = file_text(bundle / "SHA256SUMS");
    const std::string head = sums.substr(sums.find("HEAD ") + 5, 2 + 64 + 1);
    const auto check = [&](const fs::path& dir, std::vector<std::string> more = {}) {
        std::vector<std::string> words{FROSTEL_CLI, "bundle", "check", dir.string()};
        words.insert(words.end(), more.begin(), more.end());
        return run_process(words);
    };
    EXPECT_THAT(check(bundle), exits(0, StartsWith("BUNDLE HOLDS: 6 FILES, ")));
    EXPECT_THAT(check(bundle, {"--anchor", head.substr(0, head.find_last_not_of("\n ") + 1)}),
                exits(0));

    // Each edit in a copy, SHA256SUMS written anew over the files but its head kept.
    const std::string resum =
        "sha256sum pages.bin mission.csv summary.json audit.csv signatures.csv report.pdf"
        " > sums && grep '^#' SHA256SUMS >> sums && mv sums SHA256SUMS";
    const struct {
        const char* name;
        std::string edit;
        std::vector<std::string> anchor;
        std::string said;
    } edits[] = {
        {"renamed signer",
         "sed -i 's/Rolf Rahm/Rita Root/' signatures.csv && " + resum,
         {},
         "signatures.csv: signature 1 is not the signed event of audit.csv it names\n"},
        {"comment",
         "sed -i 's/,fine/,all fine/' signatures.csv audit.csv && " + resum,
         {},
         "audit.csv: event "},
        {"file only", "echo x >> mission.csv", {}, "mission.csv: not as SHA256SUMS lists it\n"},
        {"another head", "true", {"--anchor", "1:" + std::string(64, 'c')}, "ANCHOR 1 NOT HELD\n"},
    };
    for (const auto& [name, edit, anchor, said] : edits) {
        SCOPED_TRACE(name);
        const fs::path copy = folder / name;
        fs::copy(bundle, copy, fs::copy_options::recursive);
        ASSERT_THAT(run_process({"sh", "-c", "cd \"$0\" && " + edit, copy.string()}), exits(0));
        EXPECT_THAT(check(copy, anchor), exits(1, StartsWith(said)));
    }
    EXPECT_THAT(check(folder / "none"), exits(1, StartsWith("SHA256SUMS: missing\n")));
    EXPECT_THAT(run_process({FROSTEL_CLI, "bundle", "check", bundle.string(), "--anchor", "x"}),
                exits(2));
}

// Two people sign a record in turn; every refusal exits 3 and is entered in the trail; the
// signatures show in the report and the bundle until the limits change; and a signature row
// copied onto another record is found by archive verify and shown as not of that record.
TEST_F(AuditCommands, SignaturesFromReviewAndApprovalToAChangeOfLimits) {
    {
        ArchiveRig rig;
        const mission::DownloadedMission first =
            rig.download(ArchiveRig::mission("Fridge 2", {2026, 1, 5, 8, 0, 0}, 40));
        archive::MissionArchive archive(QString::fromStdString(archive_file("kept").string()));
        ASSERT_TRUE(archive.archive(first, rig.stamp));
        ASSERT_TRUE(archive.archive(ArchiveRig::variant(first, 7), rig.stamp));
    }
    const std::vector<std::string> review{"sign", "1", "--meaning", "reviewed"};
    const std::vector<std::string> approve{"sign", "1", "--meaning", "approved"};
    EXPECT_THAT(as("", review), exits(3, _, HasSubstr("signing needs accounts")));

    turn_on_accounts();
    add_person("olga", "Olga Ost", "operator");
    add_person("rolf", "Rolf Rahm", "reviewer");
    add_person("anna", "Anna Amt", "approver");
    EXPECT_THAT(by("anna", approve), exits(3, _,
                                           "frostel-cli: signing refused: an approval needs an "
                                           "earlier valid review by another person\n"));
    EXPECT_THAT(by("olga", review), exits(3));
    std::vector<std::string> commented = review;
    commented.insert(commented.end(), {"--comment", "excursion on day 2 explained"});
    EXPECT_THAT(by("rolf", commented),
                exits(0, "record 1 signed as reviewed by Rolf Rahm (rolf)\n"));
    EXPECT_THAT(by("rolf", review), exits(3));
    EXPECT_THAT(by("rolf", approve), exits(3));
    EXPECT_THAT(by("anna", approve), exits(0));

    const ProcessResult shown = by("anna", {"archive", "show", "1"});
    ASSERT_THAT(shown, exits(0));
    EXPECT_THAT(shown.out, HasSubstr("\nsignature: reviewed, Rolf Rahm, rolf, 20"));
    EXPECT_THAT(shown.out, HasSubstr("\nsignature: approved, Anna Amt, anna, 20"));
    // Local times in the record's zone, whatever the zone of the PC that shows them.
    EXPECT_EQ(occurrences(shown.out, "+01:00, 20") + occurrences(shown.out, "+02:00, 20"), 2)
        << shown.out;
    EXPECT_EQ(occurrences(shown.out, "Z, valid\n"), 2) << shown.out;
    EXPECT_EQ(occurrences(shown.out, "CHANGED AFTER SIGNING"), 0);
    const fs::path pdf = folder / "signed.pdf";
    ASSERT_THAT(by("anna", {"archive", "export", "1", "--pdf", pdf.string()}), exits(0));
    QString printed;
    for (int page = 1; page <= 3; ++page) {
        printed += pdf_text(QString::fromStdString(pdf.string()), page);
    }
    const QRegularExpression signature_printed(
        "(Reviewed by Rolf Rahm \\(rolf\\)|Approved by Anna Amt \\(anna\\)), "
        "20\\S+\\+0[12]:00 \\(20\\S+Z\\)");
    EXPECT_EQ(printed.count(signature_printed), 2) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Z): excursion on day 2 explained"));
    // The inspection bundle checks with sha256sum alone, and its pages are the fingerprint's.
    const fs::path bundle = folder / "bundle";
    ASSERT_THAT(by("anna", {"archive", "bundle", "1", bundle.string()}), exits(0));
    EXPECT_THAT(by("anna", {"archive", "bundle", "1", bundle.string()}), exits(2));
    const auto in_bundle = [&](const std::string& command) {
        return run_process({"sh", "-c", "cd \"$0\" && " + command, bundle.string()});
    };
    const ProcessResult sums = in_bundle("sha256sum -c SHA256SUMS");
    EXPECT_THAT(sums, exits(0));
    EXPECT_EQ(occurrences(sums.out, ": OK\n"), 6) << sums.out;
    EXPECT_THAT(shown.out,
                HasSubstr("\nfingerprint: " + in_bundle("sha256sum pages.bin").out.substr(0, 64)));
    const ProcessResult trail = by("anna", {"audit", "list", "--record", "1"});
    std::string listed_sequences;
    for (const std::string& event : split(trail.out, '\n')) {
        if (!event.empty()) {
            listed_sequences += split(event, '\t').front() + ' ';
        }
    }
    std::ifstream audit_csv(bundle / "audit.csv", std::ios::binary);
    std::string bundled_sequences;
    for (const auto& record : csv_records({std::istreambuf_iterator<char>(audit_csv), {}})) {
        bundled_sequences += record.front() + ' ';
    }
    EXPECT_EQ(bundled_sequences, "sequence " + listed_sequences);
    EXPECT_THAT(
        in_bundle("printf '\\377' | dd of=pages.bin bs=1 seek=40 conv=notrunc 2>/dev/null &&"
                  " sha256sum -c --quiet SHA256SUMS"),
        exits(1));
    EXPECT_EQ(occurrences(trail.out, "\tsigned\trecord:1\t"), 2) << trail.out;
    EXPECT_EQ(occurrences(trail.out, "\tsigning-refused\trecord:1\t"), 5) << trail.out;
    EXPECT_THAT(trail.out, HasSubstr("Rolf Rahm\texcursion on day 2 explained\n"));

    // Limits changed after the approval: neither signature holds, and each view says so.
    ASSERT_THAT(by("anna", {"archive", "limits", "1", "--limits", "2:8", "--reason", "new SOP"}),
                exits(0));
    const ProcessResult changed = by("anna", {"archive", "show", "1"});
    EXPECT_EQ(occurrences(changed.out, "Z, not valid for the current limits\n"), 2) << changed.out;
    EXPECT_THAT(changed.out, HasSubstr("\nstatus: CHANGED AFTER SIGNING\n"));
    const fs::path changed_pdf = folder / "changed.pdf";
    ASSERT_THAT(by("anna", {"archive", "export", "1", "--pdf", changed_pdf.string()}), exits(0));
    const QString changed_report = pdf_text(QString::fromStdString(changed_pdf.string()));
    EXPECT_TRUE(changed_report.contains("CHANGED AFTER SIGNING"));
    EXPECT_FALSE(changed_report.contains("Reviewed by Rolf"));

    // A review given again, then edited in place: it holds no longer, and verify names it.
    ASSERT_THAT(by("rolf", review), exits(0));
    const ProcessResult edited =
        run_process({"sqlite3", archive_file("kept").string(),
                     "DROP TRIGGER audit_events_kept; UPDATE audit_events SET reason = 'all fine'"
                     " WHERE sequence = (SELECT max(sequence) FROM audit_events"
                     " WHERE action = 'signed'); SELECT changes()"});
    ASSERT_EQ(edited.out, "1\n") << edited.err;
    const ProcessResult shown_edited = by("anna", {"archive", "show", "1"});
    EXPECT_EQ(occurrences(shown_edited.out, "Z, valid\n"), 0) << shown_edited.out;
    EXPECT_EQ(occurrences(shown_edited.out, "Z, not valid, its event was edited\n"), 1);

    const ProcessResult copied = run_process(
        {"sqlite3", archive_file("kept").string(),
         "INSERT INTO audit_events (utc_ms, local_time, user_id, full_name, workstation, action,"
         " object, old_value, new_value, reason, previous_hash, hash)"
         " SELECT utc_ms, local_time, user_id, full_name, workstation, action, 'record:2',"
         " old_value, new_value, reason, previous_hash, hash FROM audit_events"
         " WHERE action = 'signed' ORDER BY sequence LIMIT 1; SELECT max(sequence) FROM "
         "audit_events"});
    ASSERT_THAT(copied, exits(0));
    const ProcessResult verified = by("anna", {"archive", "verify"});
    EXPECT_THAT(verified, exits(1, AllOf(HasSubstr("1\tINTACT\n"), HasSubstr(" WAS EDITED\n"))));
    const ProcessResult shown_copied = by("anna", {"archive", "show", "2"});
    EXPECT_THAT(shown_copied.out, HasSubstr("\nsignature: reviewed, Rolf Rahm, rolf, 20"));
    EXPECT_EQ(occurrences(shown_copied.out, "Z, IS NOT OF THIS RECORD\n"), 1) << shown_copied.out;

    // An altered record is not bundled: its bundle would pass sha256sum -c.
    ASSERT_THAT(run_process({"sqlite3", archive_file("kept").string(),
                             "UPDATE missions SET maximum = maximum - 1 WHERE id = 2"}),
                exits(0));
    EXPECT_THAT(by("anna", {"archive", "bundle", "2", (folder / "altered").string()}), exits(1));
    EXPECT_FALSE(fs::exists(folder / "altered"));
    EXPECT_THAT(verified.out,
                HasSubstr("2\tSIGNATURE " + copied.out.substr(0, copied.out.size() - 1) +
                          " IS NOT OF THIS RECORD\n"));
}

// A record's limits are set by reviewers, approvers and administrators, on this PC's archive
// and on a shared one alike: an operator is refused, exit 3, and the refusal is entered
// against the record as the operator's.
TEST_F(AuditCommands, OnlyReviewersApproversAndAdministratorsSetARecordsLimits) {
    std::vector<std::pair<const char*, QString>> archives{
        {"local", QString::fromStdString(archive_file("kept").string())}};
    if (std::getenv("FROSTEL_TEST_PG") != nullptr) {
        archives.emplace_back("shared", new_server_archive());
    }
    for (const auto& [name, location] : archives) {
        ASSERT_FALSE(location.isEmpty()) << name;
        archive_a_record(location);
        place = {"--archive", location.toStdString()};
        turn_on_accounts(name == std::string("shared") ? test::as_owner(location) : QString());
        add_person("olga", "Olga Ost", "operator");
        add_person("rolf", "Rolf Rahm", "reviewer");
        add_person("anna", "Anna Amt", "approver");

        EXPECT_THAT(by("olga", {"archive", "limits", "1", "--limits", "2:8", "--reason", "colder"}),
                    exits(3, "", "frostel-cli: the role operator may not run archive limits\n"))
            << name;
        int low = 2;
        for (const char* id : {"rolf", "anna", "root"}) {
            EXPECT_THAT(by(id, {"archive", "limits", "1", "--limits", std::to_string(++low) + ":8",
                                "--reason", "new SOP"}),
                        exits(0))
                << name << ", " << id;
        }
        std::vector<std::string> changes;
        for (const std::string& event :
             split(by("root", {"audit", "list", "--record", "1"}).out, '\n')) {
            const std::vector<std::string> field = split(event, '\t');
            if (field.size() > 7 && (field[4] == "access-refused" || field[4] == "limits-set")) {
                changes.push_back(field[2] + ' ' + field[4] + ' ' + field[7]);
            }
        }
        EXPECT_EQ(changes, (std::vector<std::string>{"olga access-refused archive limits",
                                                     "rolf limits-set low=3 high=8 dH=83.144",
                                                     "anna limits-set low=4 high=8 dH=83.144",
                                                     "root limits-set low=5 high=8 dH=83.144"}))
            << name;
    }
}

// What people type into the trail reaches the bundle's CSV files as text that no spreadsheet
// runs, and the bundle still checks with sha256sum.
TEST_F(AuditCommands, TextsTypedIntoTheTrailNeverRunInTheBundlesSpreadsheets) {
    archive_a_record(QString::fromStdString(archive_file("kept").string()));
    turn_on_accounts();
    add_person("rolf", "=HYPERLINK(\"x\")", "reviewer");
    ASSERT_THAT(by("rolf", {"archive", "limits", "1", "--limits", "2:8", "--reason", "-5 is cold"}),
                exits(0));
    ASSERT_THAT(by("rolf", {"sign", "1", "--meaning", "reviewed", "--comment", "@SUM(A1)"}),
                exits(0));
    const fs::path bundle = folder / "bundle";
    ASSERT_THAT(by("rolf", {"archive", "bundle", "1", bundle.string()}), exits(0));
    EXPECT_THAT(
        run_process({"sh", "-c", "cd \"$0\" && sha256sum -c --quiet SHA256SUMS", bundle.string()}),
        exits(0));

    const auto records_of = [&](const char* file) {
        std::ifstream in(bundle / file, std::ios::binary);
        return csv_records({std::istreambuf_iterator<char>(in), {}});
    };
    const auto signatures = records_of("signatures.csv");
    ASSERT_EQ(signatures.size(), 2u);
    EXPECT_EQ(signatures[1][3], "'=HYPERLINK(\"x\")");
    EXPECT_EQ(signatures[1][7], "'@SUM(A1)");
    const auto events = records_of("audit.csv");
    std::vector<std::string> reasons;
    for (const auto& event : events) {
        if (event[4] == "limits-set" || event[4] == "signed") {
            reasons.push_back(event[4] + ' ' + event[8]);
        }
    }
    EXPECT_EQ(reasons, (std::vector<std::string>{"limits-set '-5 is cold", "signed '@SUM(A1)"}));
    for (const auto& file : {signatures, events}) {
        for (const auto& record : file) {
            for (const std::string& field : record) {
                EXPECT_TRUE(field.empty() || std::string_view("=+-@\t\r").find(field.front()) ==
                                                 std::string_view::npos)
                    << field;
            }
        }
    }
}

// An archive with accounts written over behind the program's back (a report copied onto it)
// is set aside as damaged, and no archive without accounts takes its place, where anyone
// could turn them on and be administrator, until the file set aside is moved away.
TEST_F(AuditCommands, AnArchiveWithAccountsWrittenOverLeavesNoArchiveWithoutThem) {
    turn_on_accounts();
    std::ofstream(archive_file("kept"), std::ios::binary) << "%PDF-1.4\n" << std::string(8192, 'x');
    const std::string eve = "eves-password\neves-password\n";
    const std::string named = (folder / "kept" / "frostel-archive.sqlite.damaged-").string();
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"users", "init", "--admin", "eve", "--name", "Eve"},
          {"audit", "verify"},
          {"archive", "list"}}) {
        EXPECT_THAT(as(eve, words),
                    exits(1, "", AllOf(HasSubstr(named), HasSubstr(" had accounts"))))
            << words.front();
    }
    EXPECT_FALSE(fs::exists(archive_file("kept")));

    for (const auto& entry : fs::directory_iterator(folder / "kept")) {
        if (entry.path().filename().string().starts_with("frostel-archive.sqlite.damaged-")) {
            fs::rename(entry.path(), folder / entry.path().filename());
        }
    }
    EXPECT_THAT(as(eve, {"users", "init", "--admin", "eve", "--name", "Eve"}), exits(0));
}

// Two PCs, each a program folder whose archive setting names one shared archive: people
// sign in on the server and each command acts as them; a download made while the server was
// out of reach waits on the PC until archive sync takes it, once; and the second PC's guard
// knows the mission the first downloaded.
TEST_F(AuditCommands, TwoPcsOnOneSharedArchiveAndADownloadThatWaitedOffline) {
    if (std::getenv("FROSTEL_TEST_PG") == nullptr) {
        GTEST_SKIP() << "FROSTEL_TEST_PG names no test server";
    }
    const QString shared = new_server_archive();
    ASSERT_FALSE(shared.isEmpty());
    ReaderSimProcess sim({FROSTEL_READER_SIM, "--mission", "cold-room"});
    const fs::path first = folder / "first-pc";
    const fs::path second = folder / "second-pc";
    for (const fs::path& pc : {first, second}) {
        fs::create_directories(pc / "data");
        std::ofstream(pc / "SETUP.FRG") << "English\r\n" << (pc / "data").string() << "\r\n 1 \r\n";
        ASSERT_TRUE(platform::write_archive_setting(QString::fromStdString(pc.string()), shared));
    }
    const auto at = [&](const fs::path& pc) {
        place = {"--program-folder", pc.string(), "--device", sim.device()};
    };
    at(first);
    turn_on_accounts(test::as_owner(shared));
    add_person("olga", "Olga Ost", "operator");
    add_person("rolf", "Rolf Rahm", "reviewer");

    ASSERT_THAT(by("olga", {"download"}), exits(0, _, HasSubstr("archive: record 1\n")));
    const std::string nowhere =
        "postgresql://x@/db?host=/tmp/frostel-none-" + std::to_string(::getpid());
    EXPECT_THAT(as("", {"--archive", nowhere, "download"}),
                exits(0, _, HasSubstr("\nkept on this PC, not yet in the shared archive\n")));
    EXPECT_THAT(as("", {"--archive", nowhere, "archive", "sync"}),
                exits(1, _, HasSubstr("cannot reach the shared archive")));
    EXPECT_EQ(by("olga", {"archive", "sync"}).out, "UPLOADED 1, PENDING 0\n");
    EXPECT_EQ(by("olga", {"archive", "sync"}).out, "UPLOADED 0, PENDING 0\n");

    at(second);
    EXPECT_EQ(split(by("rolf", {"archive", "list"}).out, '\n').size(), 2);
    EXPECT_EQ(by("rolf", {"archive", "verify"}).out, "1\tINTACT\n");
    EXPECT_THAT(by("rolf", {"sign", "1", "--meaning", "reviewed"}),
                exits(0, "record 1 signed as reviewed by Rolf Rahm (rolf)\n"));
    const ProcessResult utc = by("root", {"audit", "verify"});
    EXPECT_THAT(utc.out, StartsWith("INTACT "));
    // The same chain in another zone, with the sign-in of its own that verify makes.
    zone = "Asia/Kolkata";
    EXPECT_THAT(
        by("root", {"audit", "verify"}).out,
        StartsWith("INTACT " + std::to_string(std::stoi(utc.out.substr(7)) + 1) + " EVENTS"));
    zone = "UTC";
    EXPECT_THAT(by("root", {"audit", "list", "--record", "1"}).out,
                AllOf(HasSubstr("\trolf\t"), HasSubstr("\tolga\t")));

    // The second PC's own archive never saw the mission; the shared one did.
    EXPECT_THAT(as("", {"--data-folder", (second / "data").string(), "program"}),
                exits(1, _, HasSubstr("that were never downloaded")));
    EXPECT_EQ(by("olga", {"program"}).out, "PROGRAMMING OK\n");
}

// A shared archive out of reach: nobody signs in, neither on it nor on this PC's own archive
// in its place, whose accounts the PC's users could make. A download waits on this PC as the
// operating-system user's, named as not signed in, whatever --user and password come with it;
// what only a person may do waits for the server.
TEST_F(AuditCommands, NobodySignsInWhileTheSharedArchiveIsOutOfReach) {
    ReaderSimProcess sim({FROSTEL_READER_SIM, "--mission", "cold-room"});
    const std::string nowhere =
        "postgresql://x@/db?host=/tmp/frostel-none-" + std::to_string(::getpid());
    const std::string os_user = archive::os_actor().user_id;
    const std::string not_signed_in = os_user + ", not signed in: server out of reach";
    const auto kept = AllOf(
        HasSubstr("frostel-cli: not signed in: server out of reach; acting as " + os_user + "\n"),
        HasSubstr("\nkept on this PC, not yet in the shared archive\n"));
    const auto refused = [](const std::string& command) {
        return StartsWith("frostel-cli: " + command +
                          " refused until the shared archive can be reached: cannot reach the "
                          "shared archive ");
    };
    const struct {
        const char* name;
        bool accounts_here;  // this PC's own archive has accounts, olga's among them
        std::string user;
        std::string password;
        std::vector<std::string> words;
        int exit_code;
        testing::Matcher<const std::string&> err;
    } cases[] = {
        {"download-nobody", false, "nobody-at-all", "wrong-password", {"download"}, 0, kept},
        {"download-olga-here", true, "olga", "olga-password", {"download"}, 0, kept},
        {"program", false, "olga", "olga-password", {"program"}, 3, refused("program")},
        {"limits",
         false,
         "olga",
         "olga-password",
         {"archive", "limits", "1", "--limits", "2:8", "--reason", "new SOP"},
         3,
         refused("archive limits")},
        {"sign",
         false,
         "olga",
         "olga-password",
         {"sign", "1", "--meaning", "reviewed"},
         3,
         refused("sign")},
    };
    for (const auto& c : cases) {
        const fs::path pc = folder / c.name;
        fs::create_directories(pc / "data");
        std::ofstream(pc / "SETUP.FRG") << "English\r\n" << (pc / "data").string() << "\r\n 1 \r\n";
        place = {"--data-folder", (pc / "data").string()};
        if (c.accounts_here) {
            turn_on_accounts();
            add_person("olga", "Olga Ost", "operator");
        }
        ASSERT_TRUE(platform::write_archive_setting(QString::fromStdString(pc.string()),
                                                    QString::fromStdString(nowhere)));
        place = {"--program-folder", pc.string(), "--device", sim.device()};
        const fs::path file = pc / "data" / "frostel-archive.sqlite";
        // Sign-ins and refused ones alike: a password checked.
        const auto sign_ins = [&file] {
            int n = 0;
            if (fs::exists(file)) {
                archive::MissionArchive local(QString::fromStdString(file.string()),
                                              archive::MissionArchive::Access::kReadOnly);
                EXPECT_TRUE(local.for_each_event({}, [&n](const archive::AuditEntry& entry) {
                    n += entry.chained.row.action.starts_with("sign-in") ? 1 : 0;
                }));
            }
            return n;
        };
        const int signed_in_before = sign_ins();
        std::vector<std::string> words = c.words;
        words.insert(words.begin(), {"--user", c.user});
        const ProcessResult run = as(c.password + "\n", words);
        EXPECT_THAT(run, exits(c.exit_code, Not(HasSubstr(c.user)), c.err)) << c.name;
        EXPECT_THAT(run.err, Not(HasSubstr(c.user))) << c.name;
        // Only the download waits, and as nobody signed in.
        const std::vector<std::string> people =
            fs::exists(file) ? pending_people(QString::fromStdString(file.string()))
                             : std::vector<std::string>{};
        EXPECT_EQ(people, c.exit_code == 0 ? std::vector<std::string>{not_signed_in}
                                           : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(sign_ins(), signed_in_before) << c.name;
        EXPECT_EQ(fs::exists(file) ? occurrences(file_text(file), c.password) : 0, 0) << c.name;
    }
}

// The server gone for this PC in the middle of a download: the run's connection dropped and
// no new one to be made. Held at a lock until the server goes, the download waits on this PC
// as when the server was down at the start, whether the server went while the logger was
// read or while the download was being written: as the operating-system user's, and with
// accounts on, not signed in, though the person had signed in for the run.
TEST_F(AuditCommands, ADownloadKeptOnThisPcWhenTheServerGoesDuringIt) {
    if (std::getenv("FROSTEL_TEST_PG") == nullptr) {
        GTEST_SKIP() << "FROSTEL_TEST_PG names no test server";
    }
    ReaderSimProcess sim({FROSTEL_READER_SIM, "--mission", "cold-room"});
    const std::string logger = as("", {"--device", sim.device(), "id"}).out;
    ASSERT_GE(logger.size(), 16u) << logger;
    const std::string writing =
        "SELECT pg_advisory_xact_lock(hashtext('frostel-download'), "
        "hashtext('" +
        logger.substr(0, 16) + "'))";
    const archive::Actor os_user = archive::os_actor();
    const struct {
        const char* name;
        std::string hold;  // what the run waits for
        bool accounts;     // on, root signed in for each command
        std::string kept_as;
    } cases[] = {
        {"reading", "LOCK TABLE programming_runs IN ACCESS EXCLUSIVE MODE", false,
         os_user.user_id + ", " + os_user.full_name},
        {"writing", writing, false, os_user.user_id + ", " + os_user.full_name},
        {"accounts-on", writing, true, os_user.user_id + ", not signed in: server out of reach"},
    };
    for (const auto& c : cases) {
        const QString shared = new_server_archive();
        ASSERT_FALSE(shared.isEmpty());
        std::string why;
        const archive::PgAddress server = *archive::parse_pg_uri(shared.toStdString(), why);
        // This PC's own way to the server's socket, which can go without the other tests'.
        const fs::path pc = folder / c.name;
        const fs::path door = pc / "door";
        fs::create_directories(door);
        fs::create_directories(pc / "data");
        fs::create_symlink(fs::path(server.host) / ".s.PGSQL.5432", door / ".s.PGSQL.5432");
        std::ofstream(pc / "SETUP.FRG") << "English\r\n" << (pc / "data").string() << "\r\n 1 \r\n";
        ASSERT_TRUE(platform::write_archive_setting(
            QString::fromStdString(pc.string()),
            QString(shared).replace(QString::fromStdString(server.host),
                                    QString::fromStdString(door.string()))));
        place = {"--program-folder", pc.string(), "--device", sim.device()};
        if (c.accounts) {
            turn_on_accounts(test::as_owner(shared));
        }
        const auto run = [&](const std::vector<std::string>& words) {
            return c.accounts ? by("root", words) : as("", words);
        };

        std::future<ProcessResult> download;  // ends once the lock below is let go
        {
            ServerSession holder(server.database);
            ASSERT_TRUE(holder.run("BEGIN") && holder.run(QString::fromStdString(c.hold)))
                << c.name;
            download = std::async(std::launch::async, [&run] { return run({"download"}); });
            ServerSession watcher(server.database);
            const auto waits = [&watcher] {
                return watcher
                           .value(
                               "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                               "current_database() AND wait_event_type = 'Lock'")
                           .toInt() > 0;
            };
            for (int tries = 0; !waits() && tries < 3000; ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ASSERT_TRUE(waits()) << c.name << ": the download never reached the server";
            fs::remove(door / ".s.PGSQL.5432");
            ASSERT_TRUE(
                holder.run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                           "current_database() AND pid <> pg_backend_pid()"));
        }
        EXPECT_THAT(download.get(),
                    exits(0, _, HasSubstr("\nkept on this PC, not yet in the shared archive\n")))
            << c.name;
        EXPECT_EQ(pending_people(
                      QString::fromStdString((pc / "data" / "frostel-archive.sqlite").string())),
                  std::vector<std::string>{c.kept_as})
            << c.name;

        // The server back: the download goes up once, a record of its own.
        fs::create_symlink(fs::path(server.host) / ".s.PGSQL.5432", door / ".s.PGSQL.5432");
        EXPECT_EQ(run({"archive", "sync"}).out, "UPLOADED 1, PENDING 0\n") << c.name;
        EXPECT_EQ(split(run({"archive", "list"}).out, '\n').size(), 2u) << c.name;
    }
}

}  // namespace
}  // namespace frostel::test
