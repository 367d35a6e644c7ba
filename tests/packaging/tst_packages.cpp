// The Debian packages, made by CPack from the build under test into a temporary folder: which
// files each of quorvel-cv and quorvel holds and leaves to the other, the relations each
// declares (the terminal package pulls no Qt and no font), the commands their AppStream
// components provide, and lintian's verdict.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// Builds the Debian packages once and checks them from several sides. initTestCase runs CPack into
// the temporary folder_ and requires exactly the two expected .deb files; every later test finds
// them through packageFile, so it depends on initTestCase having run first. Each test slot is fed
// rows by its _data twin: one row checks one path, one control field pattern, one package's
// AppStream binaries or one lintian run. The external tools are started through RunProgram, and
// failures print the tool's output.
class TestPackages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void contents_data();
    void contents();
    void relations_data();
    void relations();
    void metainfoProvidesWhatThePackageHolds_data();
    void metainfoProvidesWhatThePackageHolds();
    void lintianIsQuiet_data();
    void lintianIsQuiet();

private:
    QString packageFile(const QString& package) const;
    // Holds the built packages for every test; QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir folder_;
};

namespace {

// exitCode stays -1 when the program did not finish, could not start or crashed.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits at most 240000 ms (four minutes). On a timeout or a failed start it returns at once with
// -1 and no output; a crash still collects output but reports -1.
Run RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(240000)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The control field of a package, as dpkg-deb reads it; empty when the field is absent.
QString Field(const QString& deb, const QString& field) {
    // The exit code is not checked, so a failing dpkg-deb also yields an empty string; trimmed()
    // drops the trailing newline.
    return RunProgram("dpkg-deb", {"--field", deb, field}).out.trimmed();
}

}  // namespace

void TestPackages::initTestCase() {
    // A QSKIP in initTestCase skips every test of the class, not just this step.
    if (QStandardPaths::findExecutable("dpkg-deb").isEmpty() ||
        QStandardPaths::findExecutable("dpkg-shlibdeps").isEmpty())
        QSKIP("dpkg-deb and dpkg-shlibdeps (dpkg-dev) are needed to make and read the packages");
    QVERIFY(folder_.isValid());
    // QUORVEL_CPACK and QUORVEL_CPACK_CONFIG come from the build; -B sends the packages into the
    // temporary folder instead of the build tree.
    const Run cpack =
        RunProgram(QUORVEL_CPACK, {"--config", QUORVEL_CPACK_CONFIG, "-B", folder_.path()});
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.out + cpack.err));
    // Sorting by name fixes the order compared below: "quorvel-cv_" comes before "quorvel_"
    // because '-' sorts before '_'. Any extra or missing .deb fails the comparison.
    const QStringList debs = QDir(folder_.path()).entryList({"*.deb"}, QDir::Files, QDir::Name);
    QCOMPARE(debs, (QStringList{"quorvel-cv_" QUORVEL_VERSION "_amd64.deb",
                                "quorvel_" QUORVEL_VERSION "_amd64.deb"}));
}

QString TestPackages::packageFile(const QString& package) const {
    // QUORVEL_VERSION must be a string literal so it joins the adjacent literals; it gives names
    // such as quorvel_<version>_amd64.deb.
    return folder_.filePath(package + "_" QUORVEL_VERSION "_amd64.deb");
}

void TestPackages::contents_data() {
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("path");
    // true: the path must be listed in the package; false: it must not be.
    QTest::addColumn<bool>("held");

    const QString cli = "quorvel-cv";
    const QString desktop = "quorvel";
    // Paths start with "./" because that is how dpkg-deb --contents prints them.
    QTest::newRow("cli: the command") << cli << "./usr/bin/quorvel-cv" << true;
    QTest::newRow("cli: its page") << cli << "./usr/share/man/man1/quorvel-cv.1.gz" << true;
    QTest::newRow("cli: its Chinese page")
        << cli << "./usr/share/man/zh_CN/man1/quorvel-cv.1.gz" << true;
    QTest::newRow("cli: copyright") << cli << "./usr/share/doc/quorvel-cv/copyright" << true;
    QTest::newRow("cli: changelog") << cli << "./usr/share/doc/quorvel-cv/changelog.gz" << true;
    QTest::newRow("cli: not the window") << cli << "./usr/bin/quorvel" << false;
    QTest::newRow("cli: not the window's page")
        << cli << "./usr/share/man/man1/quorvel.1.gz" << false;
    QTest::newRow("cli: its Chinese messages")
        << cli << "./usr/share/locale/zh_CN/LC_MESSAGES/quorvel-cv.mo" << true;
    QTest::newRow("cli: its metainfo")
        << cli << "./usr/share/metainfo/io.github.quorvel.QuorvelCv.metainfo.xml" << true;
    QTest::newRow("cli: not the desktop entry")
        << cli << "./usr/share/applications/io.github.quorvel.Quorvel.desktop" << false;

    QTest::newRow("window: the program") << desktop << "./usr/bin/quorvel" << true;
    QTest::newRow("window: its page") << desktop << "./usr/share/man/man1/quorvel.1.gz" << true;
    QTest::newRow("window: its Chinese page")
        << desktop << "./usr/share/man/zh_CN/man1/quorvel.1.gz" << true;
    QTest::newRow("window: desktop entry")
        << desktop << "./usr/share/applications/io.github.quorvel.Quorvel.desktop" << true;
    QTest::newRow("window: metainfo")
        << desktop << "./usr/share/metainfo/io.github.quorvel.Quorvel.metainfo.xml" << true;
    QTest::newRow("window: icon")
        << desktop << "./usr/share/icons/hicolor/scalable/apps/io.github.quorvel.Quorvel.svg"
        << true;
    QTest::newRow("window: copyright") << desktop << "./usr/share/doc/quorvel/copyright" << true;
    QTest::newRow("window: not the command") << desktop << "./usr/bin/quorvel-cv" << false;
    QTest::newRow("window: not the command's metainfo")
        << desktop << "./usr/share/metainfo/io.github.quorvel.QuorvelCv.metainfo.xml" << false;
    QTest::newRow("window: not the command's page")
        << desktop << "./usr/share/man/man1/quorvel-cv.1.gz" << false;
}

void TestPackages::contents() {
    QFETCH(QString, package);
    QFETCH(QString, path);
    QFETCH(bool, held);

    const Run listing = RunProgram("dpkg-deb", {"--contents", packageFile(package)});
    QCOMPARE(listing.exitCode, 0);
    QStringList paths;
    for (const QString& line : listing.out.split('\n', Qt::SkipEmptyParts))
        paths << line.section(' ', -1);
    // On failure the whole listing is printed, to show what the package does hold.
    QVERIFY2(paths.contains(path) == held, qPrintable(paths.join('\n')));
}

void TestPackages::relations_data() {
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");  // a regular expression, matched anywhere
    QTest::addColumn<bool>("matches");

    // The engine's time limit needs a JavaScriptCore that exports it; both programs bind it.
    const QString javascriptcore = R"(libjavascriptcoregtk-4\.1-0 \(>= 2\.50\.6-1~deb12u1\))";
    QTest::newRow("cli: JavaScriptCore pinned") << "quorvel-cv"
                                                << "Depends" << javascriptcore << true;
    // dpkg-shlibdeps names the library too: the pinned version must replace it, not stand
    // beside it.
    const QString javascriptcoreTwice =
        R"(libjavascriptcoregtk-4\.1-0.*libjavascriptcoregtk-4\.1-0)";
    QTest::newRow("cli: JavaScriptCore once") << "quorvel-cv"
                                              << "Depends" << javascriptcoreTwice << false;
    QTest::newRow("cli: the C++ runtime") << "quorvel-cv"
                                          << "Depends"
                                          << "libstdc\\+\\+6" << true;
    // Case-sensitive and unanchored, so any dependency whose name contains "qt", such as
    // libqt6core6, fails the row.
    QTest::newRow("cli: no Qt") << "quorvel-cv"
                                << "Depends"
                                << "qt" << false;
    QTest::newRow("cli: no font") << "quorvel-cv"
                                  << "Depends"
                                  << "font" << false;
    // "." matches any character, so expecting no match means the field is empty or absent.
    QTest::newRow("cli: nothing recommended") << "quorvel-cv"
                                              << "Recommends"
                                              << "." << false;

    QTest::newRow("window: JavaScriptCore pinned") << "quorvel"
                                                   << "Depends" << javascriptcore << true;
    QTest::newRow("window: JavaScriptCore once") << "quorvel"
                                                 << "Depends" << javascriptcoreTwice << false;
    QTest::newRow("window: Qt Widgets") << "quorvel"
                                        << "Depends"
                                        << "libqt6widgets6" << true;
    QTest::newRow("window: a CJK font") << "quorvel"
                                        << "Depends"
                                        << "fonts-noto-cjk \\| fonts-wqy-microhei" << true;
    QTest::newRow("window: Qt's Chinese texts") << "quorvel"
                                                << "Depends"
                                                << "qt6-translations-l10n" << true;
    // The window program must not depend on the command, only recommend it.
    QTest::newRow("window: runs without the command") << "quorvel"
                                                      << "Depends"
                                                      << "quorvel-cv" << false;
    QTest::newRow("window: the command recommended")
        << "quorvel"
        << "Recommends"
        << "quorvel-cv \\(= " QUORVEL_VERSION "\\)" << true;
    QTest::newRow("window: Wayland's plugin recommended") << "quorvel"
                                                          << "Recommends"
                                                          << "(^|, )qt6-wayland(,|$)" << true;
    QTest::newRow("window: an on-screen keyboard suggested")
        << "quorvel"
        << "Suggests"
        << "^onboard \\| xvkbd \\| matchbox-keyboard$" << true;
}

void TestPackages::relations() {
    QFETCH(QString, package);
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);

    const QString value = Field(packageFile(package), field);
    // match() searches anywhere in the value; the failure message shows the field as read.
    QVERIFY2(QRegularExpression(pattern).match(value).hasMatch() == matches,
             qPrintable(field + ": " + value));
}

void TestPackages::metainfoProvidesWhatThePackageHolds_data() {
    QTest::addColumn<QString>("package");
    QTest::addColumn<QStringList>("binaries");  // what its AppStream components provide
    QTest::newRow("quorvel-cv") << "quorvel-cv" << QStringList{"quorvel-cv"};
    QTest::newRow("quorvel") << "quorvel" << QStringList{"quorvel"};
}

// A software centre installs a package to get the commands its metainfo provides: each one
// must be in that package.
void TestPackages::metainfoProvidesWhatThePackageHolds() {
    QFETCH(QString, package);
    QFETCH(QStringList, binaries);

    // Each row extracts into its own directory, removed when the row ends.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const Run extract = RunProgram("dpkg-deb", {"--extract", packageFile(package), root.path()});
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.err));
    // If the package has no metainfo folder, entryList is empty, provided stays empty and the
    // comparison below fails.
    const QDir metainfoFolder(root.filePath("usr/share/metainfo"));
    QStringList provided;
    for (const QString& name : metainfoFolder.entryList({"*.metainfo.xml"}, QDir::Files)) {
        QFile file(metainfoFolder.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            // Collects every <binary> element in the file, whatever its parent.
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("binary"))
                provided << xml.readElementText();
        }
        // A malformed metainfo file fails the row and names the file.
        QVERIFY2(!xml.hasError(), qPrintable(name + ": " + xml.errorString()));
    }
    // Exact list comparison, so an extra or missing provided binary fails.
    QCOMPARE(provided, binaries);
    for (const QString& binary : provided)
        QVERIFY2(QFileInfo(root.filePath("usr/bin/" + binary)).isExecutable(), qPrintable(binary));
}

void TestPackages::lintianIsQuiet_data() {
    QTest::addColumn<QString>("package");
    QTest::newRow("quorvel-cv") << "quorvel-cv";
    QTest::newRow("quorvel") << "quorvel";
}

// No error and no warning; notes of lower rank do not count.
void TestPackages::lintianIsQuiet() {
    QFETCH(QString, package);
    // Skips only the current row when lintian is missing; the other tests still run.
    if (QStandardPaths::findExecutable("lintian").isEmpty()) QSKIP("lintian is not installed");
    const Run lintian = RunProgram("lintian", {packageFile(package)});
    QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.out + lintian.err));
    // MultilineOption lets ^ match at each line start; lintian prints errors as "E: " and warnings
    // as "W: ", while "I: " and "N: " lines pass.
    const QRegularExpression complaint("^[EW]: ", QRegularExpression::MultilineOption);
    QVERIFY2(!complaint.match(lintian.out).hasMatch(), qPrintable(lintian.out));
}

// Runs the test under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPackages)
#include "tst_packages.moc"
