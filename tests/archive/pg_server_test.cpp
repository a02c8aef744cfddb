// The shared archive's server side on a throwaway PostgreSQL cluster (FROSTEL_TEST_PG): the
// address, the migrations, what a client login may not do, sign-in locking and the chain
// under concurrent writers.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "archive/audit_chain.h"
#include "archive/pg_address.h"
#include "archive/pg_connection.h"
#include "archive/pg_schema.h"
#include "archive/record_digest.h"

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

// One connection of its own, removed with it.
class Connection {
  public:
    Connection(const PgAddress& address, const QString& name) : name_(name) {
        QString error;
        db_ = connect_pg(address, name, error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    ~Connection() {
        db_->close();
        db_.reset();
        QSqlDatabase::removeDatabase(name_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase& db() { return *db_; }

    // The first column's text, or "!" and the SQLSTATE when the statement fails.
    std::string answer(const QString& statement, const QVariantList& values = {}) {
        QSqlQuery query(*db_);
        // Qt prepares with SQL's PREPARE, which takes no statement but a query or a change.
        bool ran = false;
        if (values.isEmpty()) {
            ran = query.exec(statement);
        } else {
            query.prepare(statement);
            for (const QVariant& value : values) {
                query.addBindValue(value);
            }
            ran = query.exec();
        }
        if (!ran) {
            return "!" + query.lastError().nativeErrorCode().toStdString();
        }
        return query.next() ? query.value(0).toString().toStdString() : std::string();
    }

    // The statement's SQLSTATE, or "" when it ran.
    std::string state_of(const QString& statement, const QVariantList& values = {}) {
        const std::string said = answer(statement, values);
        return said.starts_with('!') ? said.substr(1) : std::string();
    }

  private:
    QString name_;
    std::optional<QSqlDatabase> db_;
};

// Each test on a database of its own, migrated by the cluster's superuser.
class PgServer : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* url = std::getenv("FROSTEL_TEST_PG");
        if (url == nullptr) {
            GTEST_SKIP() << "FROSTEL_TEST_PG names no test server";
        }
        std::string why;
        const auto server = parse_pg_uri(url, why);
        ASSERT_TRUE(server) << why;
        superuser_ = *server;
        database_ = QStringLiteral("frostel_%1")
                        .arg(QString::fromUtf8(
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name())
                                 .toLower());
        {
            Connection maintenance(superuser_, QStringLiteral("maintenance"));
            ASSERT_EQ(maintenance.state_of(
                          QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_)),
                      "");
            ASSERT_EQ(maintenance.state_of(QStringLiteral("CREATE DATABASE %1").arg(database_)),
                      "");
        }
        superuser_.database = database_.toStdString();
        owner_ = std::make_unique<Connection>(superuser_, QStringLiteral("owner"));
        const PgMigration migration = migrate_pg_schema(owner_->db(), schema_at_start());
        ASSERT_TRUE(migration.error.isEmpty()) << migration.error.toStdString();
        EXPECT_EQ(std::tuple(migration.from, migration.to), std::tuple(0, schema_at_start()));
    }

    void TearDown() override { owner_.reset(); }

    [[nodiscard]] virtual int schema_at_start() const { return pg_schema_version(); }

    // A site's client login, made as a site's administrator would.
    PgAddress client_login(const char* name) {
        const QString role = QString::fromLatin1(name);
        EXPECT_EQ(owner_->state_of(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role)), "");
        EXPECT_EQ(owner_->state_of(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'not-used-here'"
                                                  " IN ROLE frostel_client")
                                       .arg(role)),
                  "");
        PgAddress login = superuser_;
        login.user = name;
        return login;
    }

    PgAddress superuser_;
    QString database_;
    std::unique_ptr<Connection> owner_;
};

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
        {"SELECT append_event('verified', 'record:1', '', 'INTACT', '')", "1"},
        {"SELECT user_id || ' ' || workstation FROM audit_events", "os:ann pc-1"},
    };
    for (const auto& [statement, said] : answers) {
        EXPECT_EQ(client.answer(QString::fromLatin1(statement)), said) << statement;
    }
}

// One download as a client keeps it through the archiving function: its pages, their
// fingerprint and the record's digest bound to the call.
struct KeptDownload {
    QByteArray pages = QByteArray::fromHex("0100") + QByteArray(32, '\x55');
    std::string fingerprint =
        QCryptographicHash::hash(pages, QCryptographicHash::Sha256).toHex().toStdString();
    std::string digest =
        record_digest({fingerprint, "5A0000000ABCDE41", 1767261600250, "Europe/Berlin", 3600});
    static constexpr const char* kCall =
        "SELECT archive_mission('5A0000000ABCDE41', 'A', 1, '2026-01-01 10:00:00', 10, 10, 10,"
        " 600, 0, 0, 0, 'ward 3', 'ward 3', 2.5, 7.5, 'PASS', '2026-01-01 10:00:00',"
        " 'Europe/Berlin', 3600, '1.0', ?, 'key', ?, NULL, 1767261600250, ?, 2, 3600,"
        " 'programmed', 0, 3600, 'Europe/Berlin')";
    [[nodiscard]] QVariantList values() const {
        return {QString::fromStdString(fingerprint), pages, QString::fromStdString(digest)};
    }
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
        "SELECT CASE WHEN begin_upload('pc-a', 7, ?, NULL, 1767261600250,"
        " '2026-01-01T10:00:00.250+01:00', 'os:ann', 'Ann', 'pc-a')"
        " THEN upload_event(?, ?, '', 'CSV', '') > 0 ELSE false END";
    using Values = QVariantList;
    struct Step {
        const char* statement;
        QVariantList values;
        std::string answer;  // the first column, or "!" and the SQLSTATE
    };
    const Step steps[] = {
        {"SELECT why FROM init_accounts(?, ?, ?, 'pc-2')", Values{"mara", "Mara Lind", "short"},
         "the password must have at least 10 characters"},
        {"SELECT outcome FROM init_accounts(?, ?, ?, 'pc-2')",
         Values{"mara", "Mara Lind", "correct horse 1"}, "done"},
        // With accounts on nobody works as the operating-system user.
        {"SELECT open_os_session('ann', 'Ann', 'pc-1')", {}, "!28000"},
        {"SELECT why FROM init_accounts(?, ?, ?, 'pc-2')",
         Values{"olga", "Olga", "correct horse 2"}, "accounts are on already"},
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
        {"SELECT 'ok' FROM note_download_again(1, ?, ?)",
         Values{"2026-01-02 10:00:00", QString::fromStdString(download.fingerprint)}, "ok"},
        {mission, kept, "1"},
        // A PC's event kept offline: taken once under its key, as the signed-in person's; a
        // record it names must be one the PC uploaded.
        {"SELECT upload_event('file-written', 'file:/x', '', 'CSV', '')", {}, "!42501"},
        {kUpload, {"h7", "verified", "record:1"}, "!22023"},
        {kUpload, {"h7", "file-written", "file:/x"}, "true"},
        {kUpload, {"h7", "file-written", "file:/x"}, "false"},
        {kUpload, {"h8", "file-written", "file:/x"}, "!22023"},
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
         " rex signing-refused, rex signed, rex signing-refused, rex access-refused,"
         " rvogel password-changed, rvogel signing-refused, olga password-changed,"
         " olga signing-refused, olga limits-set, olga signing-refused"},
        // The same download kept again is noted on its record.
        {"SELECT download_count FROM missions", {}, "3"},
        {"SELECT utc_ms || ' ' || workstation || ' ' || reason FROM audit_events"
         " WHERE action = 'file-written'",
         Values{}, "1767261600250 pc-a kept offline"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(client.answer(QString::fromLatin1(step.statement), step.values), step.answer)
            << step.statement;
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
        // Every character the chain's text escapes, and some that it keeps as they are.
        run("SELECT append_event('file-written', ?, '', ?, '')",
            {QStringLiteral("file:/tmp/ä\t%1.csv").arg(n),
             QStringLiteral("CSV\nZürich\\%1\t%2").arg(writer).arg(n)});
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

    // Summaries derived by newer rules, as a program stores them on opening, before anyone
    // signs in: once, as the database login's.
    Connection opening(client_login("new_pc"), QStringLiteral("opening"));
    const QString derived = QStringLiteral(
        "SELECT store_summaries_again(3, '[{\"id\": 1, \"minimum\": 2.25, \"maximum\": null,"
        " \"verdict\": \"WITHIN LIMITS\"}]', 'file:archive', 'pc-2')");
    EXPECT_EQ(opening.answer(derived), "1");
    EXPECT_EQ(opening.answer(derived), "0");
    EXPECT_EQ(opening.answer(QStringLiteral("SELECT concat_ws(' ', minimum, maximum, verdict,"
                                            " derived_by) FROM missions")),
              "2.25 WITHIN LIMITS 3");
    EXPECT_EQ(opening.answer(QStringLiteral("SELECT user_id || ' ' || new_value FROM"
                                            " audit_events ORDER BY sequence DESC LIMIT 1")),
              "login:new_pc 1 records by summary rules 3");
    EXPECT_FALSE(read_chain(client).broken);
}

}  // namespace
}  // namespace frostel::archive
