// The shared archive's server side on a throwaway PostgreSQL cluster (FROSTEL_TEST_PG): the
// address, the migrations, what a client login may not do, sign-in locking and the chain
// under concurrent writers.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "archive/audit_chain.h"
#include "archive/pg_address.h"
#include "archive/pg_connection.h"
#include "archive/pg_schema.h"
#include "archive/record_digest.h"
#include "tests/support/pg_rig.h"

namespace frostel::archive {
namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// Every form libpq reads: what it comes to, and the URI it is shown as, which libpq reads the
// same but for the secrets it leaves out.
TEST(PgAddress, ReadsEveryFormLibpqReads) {
    const struct {
        const char* address;
        const char* host;
        const char* user;
        const char* database;
        Settings options;
        Settings secrets;
        const char* shown;
    } cases[] = {
        {"postgresql://ann%40lab:s%3Acr%2Ft@db.example:6543/frost%20el?sslmode=require",
         "db.example",
         "ann@lab",
         "frost el",
         {{"port", "6543"}, {"sslmode", "require"}},
         {{"password", "s:cr/t"}},
         "postgresql://ann%40lab@db.example:6543/frost%20el?sslmode=require"},
        {"postgres:///archive?host=/run/pg&port=5433",
         "/run/pg",
         "",
         "archive",
         {{"port", "5433"}},
         {},
         "postgresql:///archive?host=/run/pg&port=5433"},
        {"postgresql://[::1]:5432/a",
         "::1",
         "",
         "a",
         {{"port", "5432"}},
         {},
         "postgresql://[::1]:5432/a"},
        {"postgresql://h1:5432,h2:5433/a?target_session_attrs=read-write",
         "h1,h2",
         "",
         "a",
         {{"port", "5432,5433"}, {"target_session_attrs", "read-write"}},
         {},
         "postgresql:///a?host=h1,h2&port=5432,5433&target_session_attrs=read-write"},
        {"postgresql://u@h/db?password=pw&application_name=ward%203",
         "h",
         "u",
         "db",
         {{"application_name", "ward 3"}},
         {{"password", "pw"}},
         "postgresql://u@h/db?application_name=ward%203"},
        {"postgresql://h/db?sslkey=/k&sslpassword=kp",
         "h",
         "",
         "db",
         {{"sslkey", "/k"}},
         {{"sslpassword", "kp"}},
         "postgresql://h/db?sslkey=/k"},
        {"host=/run/pg dbname=archive",
         "/run/pg",
         "",
         "archive",
         {},
         {},
         "postgresql:///archive?host=/run/pg"},
        {" dbname = 'frost el' user=ann password='se cr\\'et'",
         "",
         "ann",
         "frost el",
         {},
         {{"password", "se cr'et"}},
         "postgresql://ann@/frost%20el"},
        {"service=frostel",
         "",
         "",
         "",
         {{"service", "frostel"}},
         {},
         "postgresql://?service=frostel"},
    };
    for (const auto& c : cases) {
        std::string why;
        const std::optional<PgAddress> address = parse_pg_uri(c.address, why);
        if (!address) {
            ADD_FAILURE() << c.address << ": " << why;
            continue;
        }
        EXPECT_EQ(std::tie(address->host, address->user, address->database, address->options),
                  std::tuple(c.host, c.user, c.database, c.options))
            << c.address;
        EXPECT_EQ(address->secrets, c.secrets) << c.address;
        EXPECT_EQ(address->shown, c.shown) << c.address;
        const std::optional<PgAddress> again = parse_pg_uri(address->shown, why);
        EXPECT_TRUE(again && again->host == address->host && again->user == address->user &&
                    again->database == address->database && again->options == address->options &&
                    again->secrets.empty())
            << address->shown;
    }
}

// Refused, with a reason that never quotes the password, however the address carries it and
// whatever libpq quotes of it in its own reason.
TEST(PgAddress, RefusesWithoutQuotingThePassword) {
    const struct {
        const char* address;
        const char* said;
    } cases[] = {
        {"mysql://u:hunter2secret@h/db", "a postgresql:// URI or libpq's settings"},
        {"postgresql://u:hunter2secret@[::1/db", "matching \"]\" in IPv6 host address"},
        {"postgresql://u:hunter2secret@[::1]x/db", "unexpected character \"...\""},
        {"postgresql://u:hunter2secret@h/db?colour=blue", "parameter: \"colour\""},
        {"postgresql://u:hunter2secret%zz@h/db", "token: \"...\""},
        {"postgresql://u@h/db?password=hunter2secret%00", "value: \"...\""},
        {"postgresql://u@h/db?hunter2secret", "parameter: \"...\""},
        {"postgresql://u:hunter2\"secret@[::1/db", "when looking for matching"},
        {"host=h user=ann hunter2secret", R"(missing "=" after "...")"},
        {"host=h password=hunter2secret colour=blue", "option \"colour\""},
        {"host=h password='hunter2secret", "unterminated quoted string"},
        {"host=h password=hunter2secret options='-c a=1;b=2'", "its options holds a semicolon"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(parse_pg_uri(c.address, why)) << c.address;
        EXPECT_NE(why.find(c.said), std::string::npos) << c.address << ": " << why;
        EXPECT_EQ(why.find("hunter2"), std::string::npos) << why;
    }
}

// An address is told from an archive file's path by its scheme or its first setting.
TEST(PgAddress, ToldFromAFilesPath) {
    const std::pair<const char*, bool> cases[] = {
        {"postgresql://h/db", true},
        {"postgres://h", true},
        {"host=/run/pg dbname=a", true},
        {" service = frostel", true},
        {"dbname=x.sqlite", true},
        {"/data/archive.sqlite", false},
        {"archive=1.sqlite", false},
        {"C:\\data\\x=1.sqlite", false},
        {"mysql://h/db", false},
        {"postgresql:/h/db", false},
        {"", false},
    };
    for (const auto& [text, shared] : cases) {
        EXPECT_EQ(looks_like_pg_uri(text), shared) << text;
    }
}

using test::Connection;
using PgServer = test::PgServer;

TEST_F(PgServer, MigratingAgainChangesNothingAndANewerSchemaIsRefused) {
    const QString catalogue = QStringLiteral(
        "SELECT md5(string_agg(pg_get_functiondef(p.oid), '' ORDER BY p.oid::regprocedure::text))"
        " || (SELECT count(*) FROM pg_tables WHERE schemaname = 'public')"
        " FROM pg_proc p WHERE p.pronamespace = 'public'::regnamespace AND p.prokind = 'f'"
        " AND p.proname NOT IN (SELECT proname FROM pg_proc q JOIN pg_depend d"
        "  ON d.objid = q.oid AND d.deptype = 'e')");
    const std::string before = owner_->answer(catalogue);
    ASSERT_FALSE(before.empty() || before.starts_with('!')) << before;
    const PgMigration again = migrate_pg_schema(owner_->db());
    EXPECT_TRUE(again.error.isEmpty()) << again.error.toStdString();
    EXPECT_EQ(std::tuple(again.from, again.to),
              std::tuple(pg_schema_version(), pg_schema_version()));
    EXPECT_EQ(owner_->answer(catalogue), before);
    EXPECT_TRUE(check_pg_schema(owner_->db()).isEmpty());

    const int newer = pg_schema_version() + 1;
    ASSERT_EQ(owner_->state_of(QStringLiteral("UPDATE schema_version SET version = %1").arg(newer)),
              "");
    const QString refusal =
        QStringLiteral("the shared archive's schema is version %1; this program knows up to %2")
            .arg(newer)
            .arg(pg_schema_version());
    EXPECT_EQ(check_pg_schema(owner_->db()), refusal);
    EXPECT_EQ(migrate_pg_schema(owner_->db()).error, refusal);
    EXPECT_EQ(owner_->answer(QStringLiteral("SELECT version FROM schema_version")),
              std::to_string(newer));
}

// service=NAME reaches libpq through Qt's driver: the server and database come from the
// service file alone.
TEST_F(PgServer, AServiceFileNamesTheServer) {
    QTemporaryDir folder;
    const QString services = folder.filePath(QStringLiteral("pg_service.conf"));
    {
        std::ofstream file(services.toStdString());
        file << "[frostel_archive]\nhost=" << superuser_.host << "\nuser=" << superuser_.user
             << "\ndbname=" << superuser_.database << '\n';
        for (const auto& [name, value] : superuser_.options) {
            file << name << '=' << value << '\n';
        }
    }
    setenv("PGSERVICEFILE", services.toUtf8().constData(), 1);
    std::string why;
    const std::optional<PgAddress> address = parse_pg_uri("service=frostel_archive", why);
    ASSERT_TRUE(address) << why;
    {
        Connection by_service(*address, QStringLiteral("by_service"));
        EXPECT_EQ(by_service.answer(QStringLiteral("SELECT current_database()")),
                  superuser_.database);
    }
    unsetenv("PGSERVICEFILE");
}

TEST_F(PgServer, AClientLoginReadsAndCallsButCannotWrite) {
    Connection client(client_login("ward_pc"), QStringLiteral("client"));
    QSqlQuery tables(owner_->db());
    ASSERT_TRUE(tables.exec(
        QStringLiteral("SELECT c.relname, a.attname FROM pg_class c JOIN pg_attribute a"
                       " ON a.attrelid = c.oid AND a.attnum = 1"
                       " WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r'")));
    int checked = 0;
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        const QString column = tables.value(1).toString();
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(client.state_of(QStringLiteral("UPDATE %1 SET %2 = %2").arg(table, column)),
                  "42501");
        EXPECT_EQ(client.state_of(QStringLiteral("DELETE FROM %1").arg(table)), "42501");
        EXPECT_EQ(client.state_of(QStringLiteral("TRUNCATE %1").arg(table)), "42501");
        ++checked;
    }
    EXPECT_GE(checked, 9);
    // Nobody signed in, the functions write nothing; a signature goes through its own checks.
    const std::pair<const char*, const char*> answers[] = {
        {"INSERT INTO sessions DEFAULT VALUES", "!42501"},
        {"INSERT INTO audit_events DEFAULT VALUES", "!42501"},
        {"INSERT INTO audit_issued DEFAULT VALUES", "!42501"},
        {"INSERT INTO people DEFAULT VALUES", "!42501"},
        {"SELECT password_hash FROM people", "!42501"},
        {"SELECT chain_event('x', '', '', 'signed', '', '', '', '')", "!42501"},
        {"SELECT count(*) FROM missions", "0"},
        {"SELECT append_event('verified', 'record:1', '', 'INTACT', '')", "!28000"},
        {"SELECT 'ok' FROM open_os_session('ann', 'Ann', 'pc-1')", "ok"},
        {"SELECT append_event('signed', 'record:1', '', 'x', '')", "!42501"},
        // A result is the server's to find, and a name the client's to claim.
        {"SELECT append_event('verified', 'record:1', '', 'INTACT', '')", "!42501"},
        {"SELECT record_verified(1, 'INTACT')", "MISSING"},
        {"SELECT user_id || ' ' || workstation || ' ' || new_value || ' ' || reason"
         " FROM audit_events",
         "os:ann (claimed by ward_pc) pc-1 MISSING the program found INTACT"},
    };
    for (const auto& [statement, said] : answers) {
        EXPECT_EQ(client.answer(QString::fromLatin1(statement)), said) << statement;
    }
}

// One download as a client keeps it through the archiving function: its pages, their
// fingerprint and the record's digest bound to the call.
struct KeptDownload {
    explicit KeptDownload(char fill = '\x55')
        : pages(QByteArray::fromHex("0100") + QByteArray(32, fill)) {}
    QByteArray pages;
    std::string fingerprint =
        QCryptographicHash::hash(pages, QCryptographicHash::Sha256).toHex().toStdString();
    std::string digest =
        record_digest({fingerprint, "5A0000000ABCDE41", 1767261600250, "Europe/Berlin", 3600});
    static constexpr const char* kCall =
        "SELECT archive_mission('5A0000000ABCDE41', 'A', 1, '2026-01-01 10:00:00', 10, 10, 10,"
        " 600, 0, 0, 0, 'ward 3', 'ward 3', 2.5, 7.5, 'PASS', '2026-01-01 11:00:00',"
        " 'Europe/Berlin', 3600, '1.0', ?, 'key', ?, NULL, 1767261600250, ?, 2, 3600,"
        " 'programmed', 0, 3600, 'Europe/Berlin')";
    [[nodiscard]] QVariantList values() const {
        return {QString::fromStdString(fingerprint), pages, QString::fromStdString(digest)};
    }
    // The same call naming the reader's device, as this program makes it.
    [[nodiscard]] static QString call_with_device() {
        return QString::fromLatin1(kCall).replace(QStringLiteral("'Europe/Berlin')"),
                                                  QStringLiteral("'Europe/Berlin', ?)"));
    }
    [[nodiscard]] QVariantList values(const std::string& device) const {
        return values() << QString::fromStdString(device);
    }
};

// A PC's audit trail as its archive chains it (every event by os:ann on pc-a at one time),
// and the rows of it an upload sends.
struct PcTrail {
    static constexpr std::int64_t kAt = 1767261600250;
    static constexpr const char* kAtText = "2026-01-01T11:00:00.250+01:00";

    PcTrail& add(const char* action, const char* object, const std::string& new_value,
                 const std::string& reason = {}) {
        rows.push_back({{static_cast<std::int64_t>(rows.size()) + 1, kAt, "os:ann", "pc-a", action,
                         object, "", new_value, reason},
                        rows.empty() ? kChainStart : rows.back().hash,
                        {}});
        rows.back().hash = row_hash(rows.back().previous_hash, rows.back().row);
        return *this;
    }
    // Event `sequence` moved a day back to another PC and given the hash of its new fields,
    // the rows after it left as they were.
    [[nodiscard]] PcTrail rehashed(std::int64_t sequence) const {
        PcTrail edited = *this;
        ChainedRow& row = edited.rows.at(static_cast<std::size_t>(sequence) - 1);
        row.row.utc_ms -= 86400000;
        row.row.workstation = "qa-pc";
        row.hash = row_hash(row.previous_hash, row.row);
        return edited;
    }
    [[nodiscard]] PcTrail without(std::int64_t sequence) const {
        PcTrail cut = *this;
        cut.rows.erase(cut.rows.begin() + sequence - 1);
        return cut;
    }
    // The rows after `after`, as begin_upload takes them.
    [[nodiscard]] QString json(std::int64_t after = 0) const {
        QJsonArray sent;
        for (const ChainedRow& kept : rows) {
            const AuditRow& row = kept.row;
            if (row.sequence > after) {
                sent.append(QJsonObject{
                    {"sequence", qint64{row.sequence}},
                    {"utc_ms", qint64{row.utc_ms}},
                    {"user_id", QString::fromStdString(row.user_id)},
                    {"workstation", QString::fromStdString(row.workstation)},
                    {"action", QString::fromStdString(row.action)},
                    {"object", QString::fromStdString(row.object)},
                    {"old", QString::fromStdString(row.old_value)},
                    {"new", QString::fromStdString(row.new_value)},
                    {"reason", QString::fromStdString(row.reason)},
                    {"hash", QString::fromStdString(kept.hash)},
                });
            }
        }
        return QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact));
    }

    std::vector<ChainedRow> rows;
};

TEST_F(PgServer, EveryWriteGoesThroughItsFunctionAsTheSignedInPerson) {
    Connection client(client_login("qa_pc"), QStringLiteral("client"));
    const KeptDownload download;
    const std::string& digest = download.digest;
    const char* const mission = KeptDownload::kCall;
    const QVariantList kept = download.values();
    // What a signature binds: the record, the meaning, the limits (low, high, source, dH)
    // and the signer's full name.
    const auto terms = [&](const char* meaning, const char* limits, const char* name) {
        return QStringLiteral("%1\n%2\n%3\n%4")
            .arg(QString::fromStdString(digest), QLatin1String(meaning), QLatin1String(limits),
                 QString::fromUtf8(name));
    };
    const QString reviewed = terms("reviewed", "2.00\n8.00\nuser\n83.144", "Rex Vogel");
    const char* const kUpload =
        "SELECT CASE WHEN begin_upload('pc-a', 1, CAST(? AS jsonb), NULL,"
        " '2026-01-01T11:00:00.250+01:00', 'Ann')"
        " THEN upload_event(?, ?, '', ?, '') > 0 ELSE false END";
    const std::string written = "CSV\n" + std::string(64, 'c');
    const QString pc_a = PcTrail().add("file-written", "file:/x", written).json();
    const QString copy_of_pc_a = PcTrail().add("file-written", "file:/y", written).json();
    // The same pages downloaded again a day later.
    const qlonglong later_ms = 1767348000250;
    const QString later_digest = QString::fromStdString(
        record_digest({download.fingerprint, "5A0000000ABCDE41", later_ms, "Europe/Berlin", 3600}));
    using Values = QVariantList;
    struct Step {
        const char* statement;
        QVariantList values;
        std::string answer;        // the first column, or "!" and the SQLSTATE
        Connection* by = nullptr;  // the client's login when none
    };
    Connection* const owner = owner_.get();
    const Step steps[] = {
        // Accounts on is the schema owner's act, never a workstation login's.
        {"SELECT why FROM init_accounts(?, ?, ?, 'pc-2')",
         Values{"mara", "Mara Lind", "correct horse 1"}, "!42501"},
        {"SELECT why FROM init_accounts(?, ?, ?, 'pc-2')", Values{"mara", "Mara Lind", "short"},
         "the password must have at least 10 characters", owner},
        {"SELECT outcome FROM init_accounts(?, ?, ?, 'pc-2')",
         Values{"mara", "Mara Lind", "correct horse 1"}, "done", owner},
        // With accounts on nobody works as the operating-system user.
        {"SELECT open_os_session('ann', 'Ann', 'pc-1')", {}, "!28000"},
        {"SELECT why FROM init_accounts(?, ?, ?, 'pc-2')",
         Values{"olga", "Olga", "correct horse 2"}, "accounts are on already", owner},
        {"SELECT outcome FROM sign_in('mara', ?, 'pc-2')", {"correct horse 1"}, "done"},
        {"SELECT outcome FROM add_person('olga', 'Olga Berg', 'approver', ?)",
         Values{"one-time-pass-1"}, "done"},
        {"SELECT why FROM add_person('olga', 'Olga Berg', 'approver', ?)",
         Values{"one-time-pass-1"}, "there is a person olga already"},
        {"SELECT outcome FROM add_person('rex', 'Rex Vogel', 'reviewer', ?)",
         Values{"one-time-pass-2"}, "done"},
        {"SELECT outcome FROM add_person('rvogel', ?, 'approver', ?)",
         Values{" rex  VOGEL", "one-time-pass-5"}, "done"},
        {"SELECT why FROM set_role('mara', ?)", Values{"operator"},
         "the last administrator keeps the role"},
        {"SELECT why FROM deactivate_person(?)", Values{"mara"},
         "the last administrator cannot be deactivated"},
        {"SELECT why FROM unlock_person(?)", {"olga"}, "olga is not locked"},
        {"SELECT outcome FROM reset_password('olga', ?)", {"one-time-pass-3"}, "done"},
        {"SELECT outcome FROM change_site_setting(?, 4)", {"failures-before-lock"}, "done"},
        {"SELECT why FROM change_site_setting(?, 500)", Values{"idle-minutes"},
         "no site setting idle-minutes takes 500"},
        {"SELECT archive_mission('5A0000000ABCDE41', 'A', 1, '', 1, 1, 1, 1, 0, 0, 0, '', '',"
         " NULL, NULL, NULL, '', 'UTC', 0, '', ?, '', ?, NULL, 1, ?, 2, NULL, NULL, NULL, NULL,"
         " NULL)",
         Values{QString(64, QLatin1Char('0')), download.pages, QString::fromStdString(digest)},
         "!22023"},
        {mission, kept, "1"},
        {"SELECT note_download_again(1, ?, ?, 'Europe/Berlin', 3600, ?)",
         Values{download.pages, later_ms, later_digest}, "1"},
        {mission, kept, "1"},
        // A PC's event kept offline: taken once under its key, as the signed-in person's; a
        // record it names must be one the PC uploaded.
        {"SELECT upload_event('file-written', 'file:/x', '', 'CSV', '')", {}, "!42501"},
        {kUpload, {pc_a, "verified", "record:1", "INTACT"}, "!22023"},
        {kUpload, {pc_a, "file-written", "file:/x", QString::fromStdString(written)}, "true"},
        {kUpload, {pc_a, "file-written", "file:/x", QString::fromStdString(written)}, "false"},
        {kUpload,
         {copy_of_pc_a, "file-written", "file:/y", QString::fromStdString(written)},
         "!22023"},
        {"SELECT record_programming_run('2026-01-01 09:00:00', 'Europe/Berlin', 3600, '1.0',"
         " '5A0000000ABCDE41', 'A', '{}', ?, 'PROGRAMMING OK', ?)",
         Values{QString(64, QLatin1Char('a')), "type=A"}, "1"},
        {"SELECT set_limits(1, ?, ?, '')", {"low=none", "low=2"}, "!22023"},
        {"SELECT set_limits(1, 'low=none high=none dH=83.144', ?, ?) > 0",
         Values{"low=2 high=8 dH=83.144", "door left open"}, "true"},
        {"SELECT 'ok' FROM lock_session()", {}, "ok"},
        {"SELECT append_event('verified', ?, '', 'INTACT', '')", {"record:1"}, "!28000"},
        {"SELECT outcome FROM resume_session(?)", {"correct horse 1"}, "done"},
        {"SELECT 'ok' FROM sign_out()", {}, "ok"},
        {"SELECT outcome FROM change_password('rex', ?, ?, 'pc-3')",
         Values{"one-time-pass-2", "rex new password 1"}, "done"},
        {"SELECT outcome FROM sign_in('rex', ?, 'pc-3')", {"rex new password 1"}, "done"},
        {"SELECT outcome FROM add_person('eve', 'Eve', 'administrator', ?)",
         Values{"one-time-pass-4"}, "refused"},
        // An id that is no person's is entered by its length alone.
        {"SELECT outcome FROM reset_password(?, 'one-time-pass-9')", Values{"=HYPERLINK(\"x\")"},
         "refused"},
        {"SELECT object FROM audit_events ORDER BY sequence DESC LIMIT 1",
         {},
         "user:invalid id (15 characters)"},
        {"SELECT why FROM sign_record(1, 'approved', ?, '', ?)",
         Values{terms("approved", "2\n8\nuser\n83.144", "Rex Vogel"), "rex new password 1"},
         "the role reviewer may not sign as approved"},
        {"SELECT outcome FROM sign_record(1, 'reviewed', ?, 'fine', ?)",
         Values{reviewed, "rex new password 1"}, "done"},
        {"SELECT why FROM sign_record(1, 'reviewed', ?, '', ?)",
         Values{reviewed, "rex new password 1"}, "rex has signed this record as reviewed already"},
        {"SELECT 'ok' FROM refuse_access('program', ?)", {"logger:5A0000000ABCDE41"}, "ok"},
        {"SELECT outcome FROM sign_in('olga', ?, 'pc-4')", {"one-time-pass-3"}, "done"},
        {"SELECT refuse_access('program', ?)", {"logger:5A0000000ABCDE41"}, "!28000"},
        // The reviewer again, under another id and the same name written otherwise.
        {"SELECT outcome FROM change_password('rvogel', ?, ?, 'pc-3')",
         Values{"one-time-pass-5", "rex second id 1"}, "done"},
        {"SELECT outcome FROM sign_in('rvogel', ?, 'pc-3')", {"rex second id 1"}, "done"},
        {"SELECT why FROM sign_record(1, 'approved', ?, '', ?)",
         Values{terms("approved", "2\n8\nuser\n83.144", " rex  VOGEL"), "rex second id 1"},
         "an approval needs an earlier valid review by another person"},
        {"SELECT outcome FROM change_password('olga', ?, ?, 'pc-4')",
         Values{"one-time-pass-3", "olga new password 1"}, "done"},
        {"SELECT outcome FROM sign_in('olga', ?, 'pc-4')", {"olga new password 1"}, "done"},
        {"SELECT why FROM sign_record(1, 'approved', ?, '', ?)",
         Values{terms("approved", "3\n8\nuser\n83.144", "Olga Berg"), "olga new password 1"},
         "the limits signed are not the limits in force"},
        // Limits changed since the review: it no longer holds.
        {"SELECT set_limits(1, 'low=2 high=8 dH=83.144', ?, ?) > 0",
         Values{"low=2 high=9 dH=83.144", "probe moved"}, "true"},
        {"SELECT why FROM sign_record(1, 'approved', ?, '', ?)",
         Values{terms("approved", "2.000000\n9.000000\nuser\n83.144000", "Olga Berg"),
                "olga new password 1"},
         "an approval needs an earlier valid review by another person"},
        {"SELECT string_agg(user_id || ' ' || action, ', ' ORDER BY sequence) FROM audit_events"
         " WHERE action NOT LIKE 'sign-in%' AND action <> 'sign-out'",
         Values{},
         "mara accounts-enabled, mara account-created, mara account-created,"
         " mara account-created, mara account-created, mara password-reset,"
         " mara setting-changed, mara download-archived, mara download-archived,"
         " mara download-archived, mara file-written, mara programming-run, mara limits-set,"
         " mara session-locked, mara session-resumed, rex password-changed, rex access-refused,"
         " rex access-refused,"
         " rex signing-refused, rex signed, rex signing-refused, rex access-refused,"
         " rvogel password-changed, rvogel signing-refused, olga password-changed,"
         " olga signing-refused, olga limits-set, olga signing-refused"},
        // The same download kept again is noted on its record.
        {"SELECT download_count FROM missions", {}, "3"},
        // Done offline: at the PC's time, its person and workstation beside the uploader's.
        {"SELECT utc_ms || ' ' || user_id || ' ' || workstation || ' '"
         " || split_part(reason, ', received', 1)"
         " FROM audit_events WHERE action = 'file-written'",
         Values{},
         "1767261600250 mara pc-2 kept offline by os:ann on pc-a at"
         " 2026-01-01T11:00:00.250+01:00"},
    };
    for (const Step& step : steps) {
        Connection& by = step.by != nullptr ? *step.by : client;
        EXPECT_EQ(by.answer(QString::fromLatin1(step.statement), step.values), step.answer)
            << step.statement;
    }
}

// A site whose schema owner turned accounts on: Mara administers; Rex reviews, Olga approves
// and Opal operates, each with a password of their own.
class PgServerWithAccounts : public PgServer {
  protected:
    void SetUp() override {
        PgServer::SetUp();
        if (IsSkipped()) {
            return;
        }
        client_ = client_login("desk_pc");
        ASSERT_EQ(
            owner_->answer(
                QStringLiteral("SELECT outcome FROM init_accounts('mara', 'Mara Lind', ?, 'pc-0')"),
                {kPassword}),
            "done");
        admin_ = signed_in("mara");
        for (const auto& [id, name, role] : {std::tuple("rex", "Rex Vogel", "reviewer"),
                                             std::tuple("olga", "Olga Berg", "approver"),
                                             std::tuple("opal", "Opal Dunn", "operator")}) {
            add(id, name, role);
        }
        ASSERT_EQ(admin_->answer(QString::fromLatin1(KeptDownload::kCall), download_.values()),
                  "1");
    }

    void TearDown() override {
        admin_.reset();
        PgServer::TearDown();
    }

    // A person with kPassword as their own.
    void add(const char* id, const char* name, const char* role) {
        ASSERT_EQ(admin_->answer(QStringLiteral("SELECT outcome FROM add_person(?, ?, ?,"
                                                " 'one-time-pass')"),
                                 {id, name, role}),
                  "done");
        Connection first(client_, QStringLiteral("first-%1").arg(QLatin1String(id)));
        ASSERT_EQ(first.answer(QStringLiteral("SELECT outcome FROM change_password(?,"
                                              " 'one-time-pass', ?, 'pc-9')"),
                               {id, kPassword}),
                  "done");
    }

    std::unique_ptr<Connection> signed_in(const char* id, const char* password = kPassword) {
        auto connection = std::make_unique<Connection>(
            client_, QStringLiteral("as-%1-%2").arg(QLatin1String(id)).arg(++connections_));
        EXPECT_EQ(connection->answer(QStringLiteral("SELECT outcome FROM sign_in(?, ?, 'pc-1')"),
                                     {id, password}),
                  "done");
        return connection;
    }

    // What the owner reads.
    std::string owner_reads(const char* statement, const QVariantList& values = {}) {
        return owner_->answer(QString::fromLatin1(statement), values);
    }

    static constexpr const char* kPassword = "correct horse 1";
    PgAddress client_;
    std::unique_ptr<Connection> admin_;
    const KeptDownload download_;
    int connections_ = 0;
};

// One wrong password, as a caller who throws away what it wrote would try it.
struct Guess {
    const char* name;
    std::function<void(Connection&, const QString& id)> try_once;
};

TEST_F(PgServerWithAccounts, WrongPasswordsCountWhateverTheCallerDoesWithItsTransaction) {
    const auto rolled_back = [](const char* statement) {
        return [statement](Connection& on, const QString& id) {
            ASSERT_TRUE(on.db().transaction());
            EXPECT_EQ(on.answer(QString::fromLatin1(statement), {id}), "refused");
            ASSERT_TRUE(on.db().rollback());
        };
    };
    const Guess guesses[] = {
        {"sign-in in a block rolled back",
         rolled_back("SELECT outcome FROM sign_in(?, 'a guess', 'pc-6')")},
        {"password change in a block rolled back",
         rolled_back("SELECT outcome FROM change_password(?, 'a guess', 'new one 12345', 'x')")},
        {"sign-in in a statement that fails after it",
         [](Connection& on, const QString& id) {
             EXPECT_EQ(on.state_of(QStringLiteral("SELECT 1 / (length(outcome) - length(outcome))"
                                                  " FROM sign_in(?, 'a guess', 'pc-6')"),
                                   {id}),
                       "22012");
         }},
    };
    int person = 0;
    for (const Guess& guess : guesses) {
        SCOPED_TRACE(guess.name);
        const QString id = QStringLiteral("guessed%1").arg(++person);
        add(id.toLatin1().constData(), "Gus Guessed", "reviewer");
        Connection guesser(client_, QStringLiteral("guesser-%1").arg(person));
        for (int n = 0; n < 5; ++n) {
            guess.try_once(guesser, id);
        }
        EXPECT_EQ(guesser.answer(QStringLiteral("SELECT outcome FROM sign_in(?, ?, 'pc-6')"),
                                 {id, kPassword}),
                  "refused");
        EXPECT_EQ(owner_reads("SELECT locked FROM people WHERE id = ?", {id}), "1");
        EXPECT_EQ(owner_reads("SELECT string_agg(action || ': ' || reason, ', ' ORDER BY sequence)"
                              " FROM audit_events WHERE object = 'user:' || ?"
                              " AND action IN ('sign-in-refused', 'account-locked')",
                              {id}),
                  "sign-in-refused: 5 wrong passwords whose refusal the caller rolled back,"
                  " account-locked: 5 wrong passwords in a row, sign-in-refused: locked");
    }
}

TEST_F(PgServerWithAccounts, ARefusedSignInHashesOnceWhoeverItNames) {
    ASSERT_EQ(owner_->state_of(
                  QStringLiteral("ALTER DATABASE %1 SET track_functions = 'all'").arg(database_)),
              "");
    add("locky", "Lock Smith", "operator");
    add("gone", "Gone Away", "operator");
    ASSERT_EQ(admin_->answer(QStringLiteral("SELECT outcome FROM deactivate_person('gone')")),
              "done");
    Connection guesser(client_, QStringLiteral("guesser"));
    for (int n = 0; n < 5; ++n) {
        guesser.answer(QStringLiteral("SELECT outcome FROM sign_in('locky', 'wrong', 'pc-7')"));
    }
    for (const char* id : {"nobody-at-all", "locky", "gone", "rex"}) {
        SCOPED_TRACE(id);
        // Counted in the backend until it reports them, which it does not within a
        // transaction.
        const QString hashed = QStringLiteral(
            "SELECT coalesce(sum(calls), 0) FROM pg_stat_xact_user_functions"
            " WHERE funcname = 'crypt'");
        ASSERT_TRUE(guesser.db().transaction());
        const std::string before = guesser.answer(hashed);
        EXPECT_EQ(
            guesser.answer(QStringLiteral("SELECT outcome FROM sign_in(?, 'wrong', 'x')"), {id}),
            "refused");
        EXPECT_EQ(std::stoi(guesser.answer(hashed)) - std::stoi(before), 1);
        ASSERT_TRUE(guesser.db().rollback());
    }
}

TEST_F(PgServerWithAccounts, OnlyTheServerDatesASignatureALimitsChangeOrAnAccountChange) {
    const std::string started = owner_reads("SELECT utc_ms_of(clock_timestamp())");
    std::unique_ptr<Connection> rex = signed_in("rex");
    const QString terms = QStringLiteral("%1\nreviewed\nnone\nnone\nnone\n83.144\nRex Vogel")
                              .arg(QString::fromStdString(download_.digest));
    // An outbox item dated a year before, taken in the same transaction as the work it names.
    const auto year_before = [](int item, const char* action) {
        PcTrail trail = PcTrail().add(action, "record:1", "");
        trail.rows[0].row.utc_ms = 1735689600000 + item;
        trail.rows[0].hash = row_hash(kChainStart, trail.rows[0].row);
        return trail.json();
    };
    const QString backdated = QStringLiteral(
        "SELECT begin_upload('pc-z%1', 1, CAST(? AS jsonb), NULL,"
        " '2025-01-01T00:00:00.00%1+00:00', 'X')");
    struct Work {
        const char* action;
        Connection* on;
        QString statement;
        QVariantList values;
    };
    const Work works[] = {
        {"signed",
         rex.get(),
         QStringLiteral("SELECT outcome FROM sign_record(1, 'reviewed', ?,"
                        " '', ?)"),
         {terms, kPassword}},
        {"limits-set",
         admin_.get(),
         QStringLiteral("SELECT set_limits(1, 'low=none high=none dH=83.144',"
                        " 'low=2 high=8 dH=83.144', 'probe moved')"),
         {}},
        {"account-created",
         admin_.get(),
         QStringLiteral("SELECT outcome FROM add_person('newt', 'Newt', 'operator', 'x12345678')"),
         {}},
    };
    int item = 0;
    for (const Work& work : works) {
        SCOPED_TRACE(work.action);
        ASSERT_TRUE(work.on->db().transaction());
        ++item;
        EXPECT_EQ(work.on->answer(backdated.arg(item), {year_before(item, work.action)}), "true");
        EXPECT_FALSE(work.on->answer(work.statement, work.values).starts_with('!'));
        ASSERT_TRUE(work.on->db().commit());
        EXPECT_EQ(owner_reads("SELECT utc_ms >= ? FROM audit_events WHERE action = ?"
                              " ORDER BY sequence DESC LIMIT 1",
                              {QString::fromStdString(started), work.action}),
                  "true");
    }
}

TEST_F(PgServerWithAccounts, EveryArgumentIsCheckedByTheProgramsRules) {
    std::unique_ptr<Connection> opal = signed_in("opal");
    const qlonglong in_2100 = 4102444800000;
    const QString digest_2100 = QString::fromStdString(
        record_digest({download_.fingerprint, "5A0000000ABCDE41", in_2100, "UTC", 0}));
    struct Attempt {
        const char* name;
        Connection* on;
        const char* statement;
        QVariantList values;
        std::string answer;
    };
    const Attempt attempts[] = {
        {"limits nobody can read",
         admin_.get(),
         "SELECT set_limits(1, 'low=none high=none dH=83.144', 'garbage', 'why')",
         {},
         "!22023"},
        {"low above high",
         admin_.get(),
         "SELECT set_limits(1, 'low=none high=none dH=83.144', 'low=9 high=2 dH=83.144', 'why')",
         {},
         "!22023"},
        {"dH out of range",
         admin_.get(),
         "SELECT set_limits(1, 'low=none high=none dH=83.144', 'low=2 high=8 dH=5', 'why')",
         {},
         "!22023"},
        {"an operator's limits",
         opal.get(),
         "SELECT set_limits(1, 'low=none high=none dH=83.144', 'low=2 high=8 dH=83.144', 'why')",
         {},
         "!42501"},

        {"a download still to come",
         admin_.get(),
         "SELECT note_download_again(1, ?, ?, 'UTC', 0, ?)",
         {download_.pages, in_2100, digest_2100},
         "!22023"},
        {"a download of another logger",
         admin_.get(),
         "SELECT note_download_again(1, ?, 1767261600250, 'UTC', 0, ?)",
         {download_.pages,
          QString::fromStdString(
              record_digest({download_.fingerprint, "5A00000000000041", 1767261600250, "UTC", 0}))},
         "!22023"},
        {"a result the caller claims",
         admin_.get(),
         "SELECT append_event('verified', 'record:1', '', 'INTACT', '')",
         {},
         "!42501"},
        {"summaries the caller claims",
         admin_.get(),
         "SELECT append_event('summaries-derived-again', 'file:x', '', '1 records', '')",
         {},
         "!42501"},
        {"a setting no workstation has",
         admin_.get(),
         "SELECT append_event('setting-changed', 'setting:accounts', 'on', 'off', '')",
         {},
         "!42501"},
        {"verdicts rewritten by a client",
         admin_.get(),
         "SELECT store_summaries_again(999, '[{\"id\": 1, \"verdict\": \"X\"}]', 'f', 'pc')",
         {},
         "!42501"},
        {"the server's own verification",
         admin_.get(),
         "SELECT record_verified(1, 'ALTERED')",
         {},
         "INTACT"},
        {"limits that can be read",
         admin_.get(),
         "SELECT set_limits(1, 'low=none high=none dH=83.144', 'low=2 high=8 dH=83.144', 'why')"
         " > 0",
         {},
         "true"},
        {"limits the record does not have now",
         admin_.get(),
         "SELECT set_limits(1, 'low=none high=none dH=83.144', 'low=1 high=3 dH=83.144', 'why')",
         {},
         "!40001"},
    };
    for (const Attempt& attempt : attempts) {
        EXPECT_EQ(attempt.on->answer(QString::fromLatin1(attempt.statement), attempt.values),
                  attempt.answer)
            << attempt.name;
    }
    EXPECT_EQ(owner_reads("SELECT array_to_string(limits_in_force(1), ' ')"),
              "2.000000 8.000000 user 83.144000");
    EXPECT_EQ(owner_reads("SELECT download_count || ' ' || verdict FROM missions"), "1 PASS");
}

TEST_F(PgServerWithAccounts, AnOutboxItemIsTakenOnceAndDatedByItsDigest) {
    // Another download kept offline, its outbox event claiming another time than its digest.
    const KeptDownload offline('\x66');
    const auto trail_of = [&](const char* first) {
        return PcTrail()
            .add("setting-changed", "setting:port", first)
            .add("download-archived", "record:2", offline.fingerprint + '\n' + offline.digest)
            .json();
    };
    const auto upload = [&](const char* archive, const QString& trail) {
        EXPECT_TRUE(admin_->db().transaction());
        const std::string taken =
            admin_->answer(QStringLiteral("SELECT begin_upload(?, 2, CAST(? AS jsonb), 2,"
                                          " '2026-01-01T11:00:00.250+01:00', 'Ann')"),
                           {archive, trail});
        const std::string kept =
            taken == "true"
                ? admin_->answer(QString::fromLatin1(KeptDownload::kCall), offline.values())
                : taken;
        EXPECT_TRUE(admin_->db().commit());
        return kept;
    };
    EXPECT_EQ(upload("pc-a", trail_of("COM1")), "2");
    EXPECT_EQ(upload("pc-a-renamed", trail_of("COM1")), "false");
    EXPECT_EQ(upload("pc-a-renamed", trail_of("COM2")), "2");
    EXPECT_EQ(owner_reads("SELECT string_agg(download_count::text, ' ' ORDER BY id) FROM missions"),
              "1 1");
    EXPECT_EQ(owner_reads("SELECT string_agg(utc_ms::text, ' ' ORDER BY sequence) FROM audit_events"
                          " WHERE object = 'record:2'"),
              "1767261600250");
    // A time its own text does not name, and a download time its UTC time does not make.
    EXPECT_EQ(
        admin_->state_of(QStringLiteral("SELECT begin_upload('pc-c', 2, CAST(? AS jsonb), NULL,"
                                        " '2026-01-01T09:00:00.000+01:00', 'Ann')"),
                         {trail_of("COM3")}),
        "22023");
    EXPECT_EQ(admin_->state_of(QString::fromLatin1(KeptDownload::kCall)
                                   .replace(QStringLiteral("'2026-01-01 11:00:00'"),
                                            QStringLiteral("'1999-01-01 00:00:00'")),
                               KeptDownload('\x77').values()),
              "22023");
}

// A PC's item is taken only with the rows of its trail that lead to it and follow it, chained
// by the server, and only as the work the PC entered.
TEST_F(PgServerWithAccounts, APcsItemIsTakenOnlyAsItsTrailChainsIt) {
    const KeptDownload offline('\x66');
    const PcTrail pc = PcTrail()
                           .add("file-written", "file:/a", "CSV\n")
                           .add("file-written", "file:/b", "CSV\n")
                           .add("download-archived", "record:7", offline.fingerprint)
                           .add("file-written", "file:/c", "CSV\n");
    const QString other_file =
        QStringLiteral("SELECT upload_event('file-written', 'file:/other', '', 'CSV\n', '')");
    struct Attempt {
        const char* name;
        std::int64_t item;
        QString trail;
        QString work;  // after the item is begun, in its transaction
        QVariantList work_values;
        std::string answer;
    };
    const Attempt attempts[] = {
        {"the item as its PC chained it", 2, pc.json(), {}, {}, "true"},
        {"the item rehashed alone", 2, pc.rehashed(2).json(), {}, {}, "!22023"},
        {"an event before it rehashed", 2, pc.rehashed(1).json(), {}, {}, "!22023"},
        {"a row left out", 4, pc.without(2).json(), {}, {}, "!22023"},
        {"rows that do not start where the trail does", 2, pc.json(1), {}, {}, "!22023"},
        {"no row of the item", 2, pc.without(4).without(3).without(2).json(), {}, {}, "!22023"},
        {"an event's item given other values", 2, pc.json(), other_file, {}, "!22023"},
        {"an event's item made a download", 2, pc.json(), QString::fromLatin1(KeptDownload::kCall),
         offline.values(), "!22023"},
        {"a download's item given other pages", 3, pc.json(),
         QString::fromLatin1(KeptDownload::kCall), KeptDownload('\x77').values(), "!22023"},
        {"a download's item with its pages", 3, pc.json(),
         QString::fromLatin1(KeptDownload::kCall)
             .replace(QStringLiteral("SELECT archive_mission("),
                      QStringLiteral("SELECT 0 < archive_mission(")),
         offline.values(), "true"},
    };
    for (const Attempt& attempt : attempts) {
        ASSERT_TRUE(admin_->db().transaction());
        std::string answer = admin_->answer(
            QStringLiteral("SELECT begin_upload('pc-q', ?, CAST(? AS jsonb), NULL, ?, 'Ann')"),
            {qlonglong{attempt.item}, attempt.trail, PcTrail::kAtText});
        if (answer == "true" && !attempt.work.isEmpty()) {
            answer = admin_->answer(attempt.work, attempt.work_values);
        }
        EXPECT_EQ(answer, attempt.answer) << attempt.name;
        ASSERT_TRUE(admin_->db().rollback());
    }
}

// The device a client says it read a download through is entered in the download's event
// only as one printable line of at most 200 characters; anything else is refused with the
// whole download, and an outbox's download names the device its PC's event names.
TEST_F(PgServerWithAccounts, ADownloadsEventNamesItsDeviceOnlyAsOnePlainLine) {
    const std::string pty = "pseudo-terminal (/dev/pts/3)";
    const KeptDownload other('\x66');
    const auto reasons = [&] {
        return owner_reads(
            "SELECT string_agg(object || ' ' || reason, '|' ORDER BY sequence)"
            " FROM audit_events WHERE action = 'download-archived'");
    };
    const std::string before = reasons();
    for (const std::string& device :
         {pty + "\nsigned: approved by Olga Berg", std::string(10000, 'd'), pty + '\t'}) {
        EXPECT_EQ(admin_->state_of(KeptDownload::call_with_device(), other.values(device)),
                  "22023");
        EXPECT_EQ(admin_->state_of(QStringLiteral("SELECT note_download_again(1, ?, 1767261600250,"
                                                  " 'Europe/Berlin', 3600, ?, ?)"),
                                   {download_.pages, QString::fromStdString(download_.digest),
                                    QString::fromStdString(device)}),
                  "22023");
    }
    EXPECT_EQ(reasons(), before);
    EXPECT_EQ(owner_reads("SELECT count(*) FROM missions"), "1");

    // Numbered after the refused ones, whose numbers their rollback does not give back.
    const std::string id = admin_->answer(KeptDownload::call_with_device(), other.values(pty));
    EXPECT_EQ(reasons(), before + "|record:" + id + " read through " + pty);
    // A record kept without a device still verifies as it did.
    EXPECT_EQ(owner_reads("SELECT server_verification(1) || ' ' || server_verification(?)",
                          {QString::fromStdString(id).toLongLong()}),
              "INTACT INTACT");
}

TEST_F(PgServerWithAccounts, AnOutboxsDownloadNamesTheDeviceItsPcEntered) {
    const KeptDownload offline('\x66');
    const std::string pty = "pseudo-terminal (/dev/pts/3)";
    const PcTrail pc =
        PcTrail().add("download-archived", "record:7", offline.fingerprint + '\n' + offline.digest,
                      "read through " + pty);
    const QString call = KeptDownload::call_with_device();
    const struct {
        const char* name;
        QString work;
        QVariantList values;
        std::string answer;
    } attempts[] = {
        {"the device its PC entered", call, offline.values(pty), "2"},
        {"another device", call, offline.values("not a USB device (/dev/ttyS0)"), "!22023"},
        {"no device", call, offline.values(""), "!22023"},
        {"the call that names none", QString::fromLatin1(KeptDownload::kCall), offline.values(),
         "!22023"},
    };
    for (const auto& attempt : attempts) {
        ASSERT_TRUE(admin_->db().transaction());
        std::string answer = admin_->answer(
            QStringLiteral("SELECT begin_upload('pc-q', 1, CAST(? AS jsonb), 7, ?, 'Ann')"),
            {pc.json(), PcTrail::kAtText});
        if (answer == "true") {
            answer = admin_->answer(attempt.work, attempt.values);
        }
        EXPECT_EQ(answer, attempt.answer) << attempt.name;
        if (answer == "2") {
            EXPECT_EQ(admin_->answer(QStringLiteral("SELECT reason LIKE 'kept offline by os:ann"
                                                    " on pc-a at %: read through ' || ? FROM"
                                                    " audit_events WHERE object = 'record:2'"),
                                     {QString::fromStdString(pty)}),
                      "true");
        }
        ASSERT_TRUE(admin_->db().rollback());
    }
}

// Appends `count` events through the functions on a connection of its own.
void append_events(const PgAddress& address, int writer, int count, std::atomic<int>& failures) {
    Connection connection(address, QStringLiteral("writer-%1").arg(writer));
    const auto run = [&](const char* statement, const QVariantList& values) {
        failures += connection.state_of(QString::fromLatin1(statement), values).empty() ? 0 : 1;
    };
    run("SELECT open_os_session(?, 'Writer', ?)",
        {QStringLiteral("writer%1").arg(writer), QStringLiteral("pc-%1").arg(writer)});
    for (int n = 0; n < count; ++n) {
        // A backslash and a line feed the chain's text escapes, and letters it keeps as they are.
        run("SELECT append_event('file-written', ?, '', ?, '')",
            {QStringLiteral("file:/tmp/Zürich\\%1-%2.csv").arg(writer).arg(n),
             QStringLiteral("CSV\n") + QString(64, QLatin1Char('a'))});
    }
}

void set_zone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
}

struct ReadChain {
    std::optional<BrokenAt> broken;
    std::int64_t events = 0;
    std::string head;
};

ReadChain read_chain(Connection& reader) {
    QSqlQuery rows(reader.db());
    rows.setForwardOnly(true);
    EXPECT_TRUE(
        rows.exec(QStringLiteral("SELECT sequence, utc_ms, user_id, workstation, action, object,"
                                 " old_value, new_value, reason, previous_hash, hash"
                                 " FROM audit_events ORDER BY sequence")));
    const auto text = [&](int column) { return rows.value(column).toString().toStdString(); };
    ChainCheck check;
    while (rows.next()) {
        check.add({{rows.value(0).toLongLong(), rows.value(1).toLongLong(), text(2), text(3),
                    text(4), text(5), text(6), text(7), text(8)},
                   text(9),
                   text(10)});
    }
    // In order: the check finishes before its counts are read.
    const std::string issued =
        reader.answer(QStringLiteral("SELECT last_sequence FROM audit_issued"));
    return {check.finish(std::stoll(issued)), check.intact_rows(), check.head()};
}

TEST_F(PgServer, FourWritersAtOnceLeaveOneUnbrokenChainInAnyTimeZone) {
    constexpr int kWriters = 4;
    constexpr int kEach = 25;
    const PgAddress client = client_login("shift_pc");
    set_zone("Europe/Berlin");
    std::atomic<int> failures = 0;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back(append_events, client, writer, kEach, std::ref(failures));
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(failures, 0);

    std::vector<std::string> heads;
    for (const char* zone : {"UTC", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        set_zone(zone);
        Connection reader(client, QStringLiteral("reader"));
        const ReadChain chain = read_chain(reader);
        EXPECT_FALSE(chain.broken) << chain.broken->sequence;
        EXPECT_EQ(chain.events, kWriters * kEach);
        heads.push_back(chain.head);
        // The local time was written in the writers' zone and names the same instant.
        EXPECT_EQ(reader.answer(QStringLiteral(
                      "SELECT count(*) FROM (SELECT local_time, utc_ms,"
                      " to_timestamp(utc_ms / 1000.0) AS t FROM audit_events) e"
                      " WHERE right(local_time, 6) <> '+' || to_char((t AT TIME ZONE"
                      " 'Europe/Berlin') - (t AT TIME ZONE 'UTC'), 'HH24:MI')"
                      " OR utc_ms <> floor(extract(epoch FROM local_time::timestamptz) * 1000)")),
                  "0");
    }
    EXPECT_EQ(heads.front(), heads.back());
    set_zone("UTC");
}

// A server as the first schema left it, for a program of that schema to work on.
class PgServerOfTheFirstSchema : public PgServer {
  protected:
    [[nodiscard]] int schema_at_start() const override { return 1; }
};

TEST_F(PgServerOfTheFirstSchema, MigratingOnKeepsTheRecordsAndTheChain) {
    Connection client(client_login("old_pc"), QStringLiteral("client"));
    const KeptDownload download;
    ASSERT_EQ(client.state_of(QStringLiteral("SELECT open_os_session('ann', 'Ann', 'pc-1')")), "");
    EXPECT_EQ(client.answer(QString::fromLatin1(KeptDownload::kCall), download.values()), "1");
    EXPECT_EQ(client.answer(QStringLiteral("SELECT set_limits(1, ?, ?, '') > 0"),
                            {"low=none high=none dH=83.144", "low=2 high=8 dH=83.144"}),
              "true");
    const ReadChain before = read_chain(client);

    const PgMigration migration = migrate_pg_schema(owner_->db());
    EXPECT_TRUE(migration.error.isEmpty()) << migration.error.toStdString();
    EXPECT_EQ(std::tuple(migration.from, migration.to), std::tuple(1, pg_schema_version()));

    const ReadChain after = read_chain(client);
    EXPECT_FALSE(after.broken);
    EXPECT_EQ(std::tie(after.events, after.head), std::tie(before.events, before.head));
    // The record the first schema kept is the one the same download comes back to.
    EXPECT_EQ(client.answer(QString::fromLatin1(KeptDownload::kCall), download.values()), "1");
    EXPECT_EQ(client.answer(QStringLiteral("SELECT count(*) FROM missions")), "1");

    // Summaries derived by newer rules are maintenance: the schema owner's, once, as the
    // owner's login; a workstation login cannot rewrite a verdict.
    Connection opening(client_login("new_pc"), QStringLiteral("opening"));
    const QString derived = QStringLiteral(
        "SELECT store_summaries_again(3, '[{\"id\": 1, \"minimum\": 2.25, \"maximum\": null,"
        " \"verdict\": \"WITHIN LIMITS\"}]', 'file:archive', 'pc-2')");
    EXPECT_EQ(opening.answer(derived), "!42501");
    EXPECT_EQ(owner_->answer(derived), "1");
    EXPECT_EQ(owner_->answer(derived), "0");
    EXPECT_EQ(opening.answer(QStringLiteral("SELECT concat_ws(' ', minimum, maximum, verdict,"
                                            " derived_by) FROM missions")),
              "2.25 WITHIN LIMITS 3");
    EXPECT_EQ(opening.answer(QStringLiteral("SELECT user_id || ' ' || new_value FROM"
                                            " audit_events ORDER BY sequence DESC LIMIT 1")),
              "login:frostel_admin 1 records by summary rules 3");
    EXPECT_FALSE(read_chain(client).broken);
}

}  // namespace
}  // namespace frostel::archive
