// The tests' database servers: MariaDB, PostgreSQL and Firebird 3, each
// started privately for a test program.
//
// - Each runs in a fresh temporary folder, on a port from
//   kxtest::ReservedPort, bound to 127.0.0.1, and is stopped by its pid when
//   the handle goes (SIGTERM, then SIGKILL after a deadline).  A server the
//   test program leaves behind by dying is killed with it where the server
//   runs in the foreground (MariaDB, Firebird).
// - Waits have deadlines of many seconds.  A server that cannot start says
//   why: failure() names the server and the cause.  A test skips only when
//   the server's programs are not installed (installed() is false); an
//   installed server that does not start fails the test with that cause
//   (KX_REQUIRE_SERVER, ServerSuite).
// - Each has a user with a password made for the run; passwords travel to
//   the servers' tools on their standard input, never on a command line.
//
// Embedded Firebird needs no server: a database is a file in the test's
// folder, with FIREBIRD_LOCK and FIREBIRD_TMP pointing there
// (firebirdEmbeddedEnvironment).
#pragma once

#include "kxtest/Ports.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dbservers {

class Server {
public:
    virtual ~Server() { stop(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // True when the server runs and takes connections.
    bool running() const { return failure_.isEmpty() && pid_ > 0; }
    // "<server>: <cause>" when it does not run.
    const QString& failure() const { return failure_; }
    // False when the server's programs are missing (the one cause that
    // skips a test rather than failing it).
    bool installed() const { return installed_; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return port_.port(); }
    QString folder() const { return dir_.path(); }
    QString user() const { return user_; }
    QString password() const { return password_; }
    qint64 pid() const { return pid_; }

    // Stops the server by its pid: SIGTERM, and SIGKILL when it has not
    // ended within 30 seconds.
    void stop()
    {
        if (pid_ <= 0) return;
        const qint64 pid = pid_;
        pid_ = 0;
        if (process_) {
            process_->terminate();
            if (!process_->waitForFinished(30000)) {
                process_->kill();
                process_->waitForFinished(10000);
            }
            process_.reset();
            return;
        }
        ::kill(pid_t(pid), SIGTERM);
        QDeadlineTimer deadline(30000);
        while (::kill(pid_t(pid), 0) == 0 && !deadline.hasExpired()) QThread::msleep(100);
        if (::kill(pid_t(pid), 0) == 0) ::kill(pid_t(pid), SIGKILL);
    }

protected:
    explicit Server(QString name) : name_(std::move(name))
    {
        password_ = QStringLiteral("Kx_%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
        if (!dir_.isValid()) fail(QStringLiteral("no temporary folder"));
        else if (port() <= 0) fail(QStringLiteral("no free port"));
    }

    bool failed() const { return !failure_.isEmpty(); }
    void notInstalled(const QString& cause)
    {
        installed_ = false;
        fail(cause);
    }
    void fail(const QString& cause)
    {
        if (failure_.isEmpty()) failure_ = name_ + QStringLiteral(": ") + cause;
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    static QString program(const QString& name, const QStringList& extraDirs = {})
    {
        QString p = QStandardPaths::findExecutable(name);
        if (p.isEmpty()) p = QStandardPaths::findExecutable(name, extraDirs);
        return p;
    }

    // Runs a tool to its end (deadline `ms`), `input` on its standard input.
    // False, with the failure set to its output, when it fails.
    bool run(const QString& tool, const QStringList& args, const QByteArray& input = {}, int ms = 120000,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), bool asService = false)
    {
        if (failed()) return false;
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (asService) dropPrivileges(p);
        p.start(tool, args);
        if (!p.waitForStarted(30000)) {
            fail(QStringLiteral("%1 does not start").arg(QFileInfo(tool).fileName()));
            return false;
        }
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished(10000);
            fail(QStringLiteral("%1 did not end within %2 seconds").arg(QFileInfo(tool).fileName()).arg(ms / 1000));
            return false;
        }
        lastOutput_ = QString::fromLocal8Bit(p.readAll());
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            // The lines that name an error say more than the advice a tool
            // may print after them.
            QStringList errors;
            for (const QString& line : lastOutput_.split(u'\n'))
                if (line.contains(QStringLiteral("ERROR")) || line.contains(QStringLiteral("rror:")))
                    errors << line.trimmed();
            const QString said = errors.isEmpty() ? lastOutput_.trimmed().right(400) : errors.join(u' ').right(600);
            fail(QStringLiteral("%1 failed (exit code %2): %3")
                     .arg(QFileInfo(tool).fileName())
                     .arg(p.exitCode())
                     .arg(said));
            return false;
        }
        return true;
    }

    // Starts the server in the foreground; it dies with the test program.
    bool launch(const QString& tool, const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        if (failed()) return false;
        process_ = std::make_unique<QProcess>();
        process_->setProcessEnvironment(env);
        process_->setStandardOutputFile(path(QStringLiteral("server.log")));
        process_->setStandardErrorFile(path(QStringLiteral("server.log")), QIODevice::Append);
        process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process_->start(tool, args);
        if (!process_->waitForStarted(30000)) {
            fail(QStringLiteral("%1 does not start").arg(QFileInfo(tool).fileName()));
            process_.reset();
            return false;
        }
        pid_ = process_->processId();
        return true;
    }

    // Waits until the port takes connections (deadline 60 s), or the
    // foreground server ends.
    bool waitForPort()
    {
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (process_ && process_->state() == QProcess::NotRunning) {
                fail(QStringLiteral("the server ended at start: %1").arg(log().right(600)));
                pid_ = 0;
                return false;
            }
            QTcpSocket s;
            s.connectToHost(host(), quint16(port()));
            if (s.waitForConnected(1000)) return true;
            QThread::msleep(200);
        }
        fail(QStringLiteral("port %1 takes no connection after 60 seconds").arg(port()));
        return false;
    }

    QString log() const
    {
        QFile f(path(QStringLiteral("server.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

    // Runs the child as the unprivileged "postgres" account when the test
    // runs as root (the PostgreSQL tools refuse root).
    void dropPrivileges(QProcess& p)
    {
        if (::getuid() != 0) return;
        const passwd* pw = ::getpwnam("postgres");
        if (!pw) return;
        const uid_t uid = pw->pw_uid;
        const gid_t gid = pw->pw_gid;
        p.setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
        });
    }

    QString name_;
    QTemporaryDir dir_;
    kxtest::ReservedPort port_;
    QString user_ = QStringLiteral("kxtest");
    QString password_;
    qint64 pid_ = 0;
    bool installed_ = true;
    QString failure_;
    QString lastOutput_;
    std::unique_ptr<QProcess> process_;
};

// MariaDB: mariadb-install-db, then mariadbd --user=root with its own port,
// socket, data folder and temporary folder.  The user kxtest has every
// privilege.  The temporary folder is the server's own: servers that share
// the system's (the default) meet in the names of their temporary tables,
// and one's set-up fails when another starts at the same moment ("Unknown
// table 'mysql.tmp_proxies_priv'").
class MariaDbServer : public Server {
public:
    MariaDbServer() : Server(QStringLiteral("MariaDB"))
    {
        const QStringList sbin = {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/libexec")};
        const QString install = program(QStringLiteral("mariadb-install-db"));
        const QString server = program(QStringLiteral("mariadbd"), sbin);
        client_ = program(QStringLiteral("mariadb"));
        if (install.isEmpty() || server.isEmpty() || client_.isEmpty()) {
            notInstalled(QStringLiteral("mariadb-server is not installed"));
            return;
        }
        QDir().mkpath(path(QStringLiteral("data")));
        QDir().mkpath(path(QStringLiteral("tmp")));
        const QString tmpdir = QStringLiteral("--tmpdir=") + path(QStringLiteral("tmp"));
        if (!run(install,
                 {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + path(QStringLiteral("data")), tmpdir,
                  QStringLiteral("--user=root"), QStringLiteral("--auth-root-authentication-method=normal"),
                  QStringLiteral("--skip-test-db")}))
            return;
        if (!launch(server, {QStringLiteral("--no-defaults"), QStringLiteral("--user=root"),
                             QStringLiteral("--datadir=") + path(QStringLiteral("data")), tmpdir,
                             QStringLiteral("--port=%1").arg(port()), QStringLiteral("--bind-address=127.0.0.1"),
                             QStringLiteral("--socket=") + socket(),
                             QStringLiteral("--pid-file=") + path(QStringLiteral("mariadbd.pid")),
                             QStringLiteral("--skip-name-resolve"), QStringLiteral("--skip-log-bin"),
                             QStringLiteral("--innodb-buffer-pool-size=16M"), QStringLiteral("--max-connections=50")}))
            return;
        if (!waitForPort()) return;
        QString escaped = password();
        sql(QStringLiteral("CREATE USER 'kxtest'@'127.0.0.1' IDENTIFIED BY '%1';\n"
                           "GRANT ALL PRIVILEGES ON *.* TO 'kxtest'@'127.0.0.1' WITH GRANT OPTION;\n")
                .arg(escaped));
    }

    QString socket() const { return path(QStringLiteral("mariadbd.sock")); }

    // Runs statements as root through the socket; false (and failure())
    // when they fail.
    bool sql(const QString& statements)
    {
        return run(client_,
                   {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket(),
                    QStringLiteral("--user=root"), QStringLiteral("--batch")},
                   statements.toUtf8(), 60000);
    }

private:
    QString client_;
};

// PostgreSQL: initdb and pg_ctl as the unprivileged postgres account, the
// data folder and socket in the server's folder.  The superuser is kxtest.
class PostgresServer : public Server {
public:
    PostgresServer() : Server(QStringLiteral("PostgreSQL"))
    {
        QStringList bins;
        const QDir lib(QStringLiteral("/usr/lib/postgresql"));
        for (const QString& v : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed))
            bins << lib.filePath(v + QStringLiteral("/bin"));
        const QString initdb = program(QStringLiteral("initdb"), bins);
        pgctl_ = program(QStringLiteral("pg_ctl"), bins);
        if (initdb.isEmpty() || pgctl_.isEmpty()) {
            notInstalled(QStringLiteral("postgresql is not installed"));
            return;
        }
        if (::getuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw) {
                fail(QStringLiteral("the postgres account does not exist"));
                return;
            }
            if (::chown(QFile::encodeName(folder()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                fail(QStringLiteral("cannot hand the folder to the postgres account"));
                return;
            }
        }
        const QString pwfile = path(QStringLiteral("pwfile"));
        {
            QFile f(pwfile);
            f.open(QIODevice::WriteOnly);
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            f.write(password().toUtf8() + '\n');
        }
        if (::getuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (::chown(QFile::encodeName(pwfile).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                fail(QStringLiteral("cannot hand the password file to the postgres account"));
                return;
            }
        }
        if (!run(initdb,
                 {QStringLiteral("-D"), data(), QStringLiteral("-U"), user(), QStringLiteral("--pwfile=") + pwfile,
                  QStringLiteral("--auth=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C")},
                 {}, 120000, QProcessEnvironment::systemEnvironment(), true))
            return;
        QFile::remove(pwfile);
        const QString options = QStringLiteral("-p %1 -k '%2' -c listen_addresses=127.0.0.1").arg(port()).arg(folder());
        if (!run(pgctl_,
                 {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                  QStringLiteral("-D"), data(), QStringLiteral("-l"), path(QStringLiteral("server.log")),
                  QStringLiteral("-o"), options},
                 {}, 90000, QProcessEnvironment::systemEnvironment(), true))
            return;
        QFile pidFile(data() + QStringLiteral("/postmaster.pid"));
        if (pidFile.open(QIODevice::ReadOnly)) pid_ = pidFile.readLine().trimmed().toLongLong();
        if (pid_ <= 0) fail(QStringLiteral("no postmaster.pid after pg_ctl start"));
        else waitForPort();
    }

    QString data() const { return path(QStringLiteral("data")); }

private:
    QString pgctl_;
};

// Firebird 3 as a private server, for the remote form "host/port:file": the
// package's server in the foreground with FIREBIRD set to a root of its
// own (firebird.conf, the package's plugins, intl and messages linked in,
// a security database made with isql-fb holding the Srp user SYSDBA with
// the run's password).  Databases lie in databaseFolder(), the only folder
// the server opens.
class FirebirdServer : public Server {
public:
    FirebirdServer() : Server(QStringLiteral("Firebird server"))
    {
        user_ = QStringLiteral("SYSDBA");
        const QString server = program(QStringLiteral("firebird"), {QStringLiteral("/usr/sbin")});
        const QString isql = program(QStringLiteral("isql-fb"));
        QString lib;
        for (const QString& dir :
             {QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0"), QStringLiteral("/usr/lib/firebird/3.0")}) {
            if (QFileInfo::exists(dir + QStringLiteral("/plugins"))) lib = dir;
        }
        const QString securitySql = QStringLiteral("/usr/share/firebird/3.0/security.sql");
        if (server.isEmpty() || isql.isEmpty() || lib.isEmpty() || !QFileInfo::exists(securitySql)) {
            notInstalled(QStringLiteral("firebird3.0-server and firebird3.0-utils are not installed"));
            return;
        }
        for (const char* item : {"plugins", "intl", "firebird.msg"})
            QFile::link(lib + u'/' + QLatin1String(item), path(QLatin1String(item)));
        QDir().mkpath(databaseFolder());
        QDir().mkpath(path(QStringLiteral("lock")));
        QFile conf(path(QStringLiteral("firebird.conf")));
        conf.open(QIODevice::WriteOnly);
        conf.write(
            QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nDatabaseAccess = Restrict %2\n"
                           "SecurityDatabase = %3\nAuthServer = Srp256, Srp\nUserManager = Srp\n")
                .arg(port())
                .arg(databaseFolder(), path(QStringLiteral("security3.fdb")))
                .toUtf8());
        conf.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), folder());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), path(QStringLiteral("lock")));
        env.insert(QStringLiteral("FIREBIRD_TMP"), path(QStringLiteral("lock")));
        QString literal = path(QStringLiteral("security3.fdb"));
        literal.replace(u'\'', QStringLiteral("''"));
        QString pw = password();
        const QByteArray script = QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\nINPUT '%2';\nCOMMIT;\n"
                                                 "CREATE USER SYSDBA PASSWORD '%3' USING PLUGIN Srp;\nCOMMIT;\nQUIT;\n")
                                      .arg(literal, securitySql, pw)
                                      .toUtf8();
        if (!run(isql, {QStringLiteral("-q"), QStringLiteral("-b")}, script, 120000, env)) return;
        if (launch(server, {}, env)) waitForPort();
    }

    QString databaseFolder() const { return path(QStringLiteral("db")); }

    // Creates an empty database `file` in databaseFolder() through the
    // server (isql-fb over the remote form).
    bool createDatabase(const QString& file)
    {
        QString literal = remoteName(file);
        literal.replace(u'\'', QStringLiteral("''"));
        const QString isql = program(QStringLiteral("isql-fb"));
        return run(isql, {QStringLiteral("-q"), QStringLiteral("-b")},
                   QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2';\nQUIT;\n")
                       .arg(literal, password())
                       .toUtf8(),
                   120000);
    }
    // "127.0.0.1/<port>:<folder>/<file>"
    QString remoteName(const QString& file) const
    {
        return QStringLiteral("%1/%2:%3/%4").arg(host()).arg(port()).arg(databaseFolder(), file);
    }
};

// Ends the test when `server` does not run: a skip naming the missing
// programs when they are not installed, else a failure naming the cause.
#define KX_REQUIRE_SERVER(server)                                                                                      \
    do {                                                                                                               \
        if (!(server).running()) {                                                                                     \
            if ((server).installed()) FAIL() << "installed but not started: " << (server).failure().toStdString();     \
            else GTEST_SKIP() << (server).failure().toStdString();                                                     \
        }                                                                                                              \
    } while (false)

// A test suite sharing one server of kind T: started before the suite's
// first case (then Derived::Prepare(server) makes the suite's fixture),
// stopped after its last; every case of the suite fails naming the server
// and the cause when it is installed but does not run, and skips when it is
// not installed.
template <class Derived, class T>
class ServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = new T();
        if (server_->running()) Derived::Prepare(*server_);
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { KX_REQUIRE_SERVER(*server_); }
    static void Prepare(T&) {}
    // True when the suite's server does not run: SetUp() has ended the case
    // (skipped or failed), so a derived SetUp() and TearDown() do nothing more.
    static bool serverDown() { return !server_ || !server_->running(); }

    static inline T* server_ = nullptr;
};

// Points the embedded Firebird engine's lock and temporary files into
// `folder` for this process.
inline void firebirdEmbeddedEnvironment(const QString& folder)
{
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
    qputenv("FIREBIRD_TMP", QFile::encodeName(folder));
}

} // namespace dbservers
