// The menu entry's working folder is the same for the window program, which asks Qt, and
// for stanset-cli, which works it out without Qt.
#include <QStandardPaths>
#include <QTest>

#include "cli/user_workdir.h"

class UserWorkDirTest : public QObject {
    Q_OBJECT

private slots:
    // Rows cover HOME with and without a trailing slash, and XDG_DATA_HOME unset, set and set but
    // empty. "-" marks unset because the empty value is its own case.
    void sameAsQt_data() {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("dataHome");  // "-": not set
        QTest::newRow("home") << QByteArray("/tmp/stanset-home") << QByteArray("-");
        QTest::newRow("home with a slash") << QByteArray("/tmp/stanset-home/") << QByteArray("-");
        QTest::newRow("data home") << QByteArray("/tmp/stanset-home") << QByteArray("/tmp/stanset-data");
        QTest::newRow("empty data home") << QByteArray("/tmp/stanset-home") << QByteArray("");
    }
    void sameAsQt() {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, dataHome);
        // Both old values are saved, together with whether XDG_DATA_HOME existed at all, so that
        // an unset variable is restored as unset rather than as empty.
        const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME");
        const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("HOME", home);
        if (dataHome == "-") qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", dataHome);

        // The path the window program gets from Qt, which UserWorkDir must match without Qt.
        const QString qt = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/stanset";
        const QString ours = QString::fromStdString(stanset::UserWorkDir());

        // The environment is restored before QCOMPARE, since a failing QCOMPARE returns from the
        // slot and would leave this row's values set for the next rows.
        qputenv("HOME", oldHome);
        if (hadData) qputenv("XDG_DATA_HOME", oldData);
        else qunsetenv("XDG_DATA_HOME");
        QCOMPARE(ours, qt);
    }
};

QTEST_MAIN(UserWorkDirTest)
#include "user_workdir_uitest.moc"
