// tarvel-print's own command line, run as the built program on the offscreen platform: unknown
// options and an empty trace name are refused with a word on standard error and status 64, and
// the usage text lines up its columns.
#include "support/test_paths.h"
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int status = -1;
    QString out, err;
};

ToolRun runTool(const QStringList &arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    tool.setProcessEnvironment(environment);
    tool.start(QString::fromUtf8(tarvel::testing::paths::print), arguments);
    ToolRun run;
    if (!tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished();
        return run;
    }
    run.status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

TEST(CommandLine, UnknownOptionsAndAnEmptyTraceNameAreRefused) {
    struct Case {
        QStringList arguments;
        QString said;
    };
    for (const Case &c : {Case{{"--bogus"}, "bogus"}, Case{{"-x"}, "x"},
                          Case{{"stray"}, "unexpected argument 'stray'"},
                          Case{{"--trace", ""}, "--trace needs a file name"},
                          Case{{"--trace="}, "--trace needs a file name"}}) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.status, 64);
        EXPECT_TRUE(run.err.contains("tarvel-print: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("No such file")) << run.err.toStdString();
    }
}

TEST(CommandLine, TheUsageTextDocumentsStatus64AndLinesUpItsColumns) {
    const ToolRun run = runTool({"--help"});
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains("64")) << run.out.toStdString();
    qsizetype column = -1;
    int options = 0;
    for (const QString &line : run.out.split('\n')) {
        if (!line.startsWith("  --")) continue;
        ++options;
        // The description starts after the option's own text and at least two blanks.
        const qsizetype gap = line.indexOf("  ", 2);
        ASSERT_GT(gap, 0) << line.toStdString();
        qsizetype start = gap;
        while (start < line.size() && line[start] == ' ')
            ++start;
        if (column < 0) column = start;
        EXPECT_EQ(start, column) << line.toStdString();
    }
    EXPECT_EQ(options, 3);
}

} // namespace
