// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the manifest of the Tavrino.exe that ships as the system's loader does: an activation context
// made from its resource, asked for what Windows applies when it starts the program.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <windows.h>

#include <memory>
#include <vector>

namespace {

// Windows 10 and 11 share this identifier.
constexpr GUID windows10 = {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};

// The compatibility information as Windows 10's SDK lays it out, with the MaxVersionTested field that
// MinGW's older header lacks.
struct CompatibilityElement {
    GUID id;
    ACTCTX_COMPATIBILITY_ELEMENT_TYPE type;
    ULONGLONG maxVersionTested;
};
struct CompatibilityInformation {
    DWORD elementCount;
    CompatibilityElement elements[1];
};

struct ActCtxCloser {
    using pointer = HANDLE;
    void operator()(HANDLE context) const { ReleaseActCtx(context); }
};
using ActCtx = std::unique_ptr<HANDLE, ActCtxCloser>;

} // namespace

class ManifestTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void setting_data();
    void setting();
    void runsAsInvoker();
    void supportsWindows10And11();
    void loadsCommonControls6();

private:
    ActCtx context_;
};

void ManifestTest::initTestCase()
{
    const QString exe = QDir(QCoreApplication::applicationDirPath()).filePath(TAVRINO_DIST_EXE_RELATIVE);
    QVERIFY2(QFileInfo::exists(exe), qPrintable(exe));
    const std::wstring path = QDir::toNativeSeparators(QFileInfo(exe).absoluteFilePath()).toStdWString();
    ACTCTXW request{};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);
    context_.reset(CreateActCtxW(&request));
    QVERIFY2(context_.get() != INVALID_HANDLE_VALUE,
        qPrintable(QString("no manifest resource 1 that the loader accepts (error %1)").arg(GetLastError())));
}

void ManifestTest::setting_data()
{
    QTest::addColumn<QString>("space");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // Qt 6 sets per-monitor v2 at start-up; the manifest must not ask for anything else.
    QTest::newRow("DPI awareness is per-monitor v2") << "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
                                                     << "dpiAwareness"
                                                     << "PerMonitorV2";
    QTest::newRow("per-monitor before Windows 10 1607") << "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
                                                        << "dpiAware"
                                                        << "true/pm";
}

void ManifestTest::setting()
{
    QFETCH(QString, space);
    QFETCH(QString, name);
    QFETCH(QString, value);
    wchar_t buffer[64] = {};
    SIZE_T written = 0;
    QVERIFY2(QueryActCtxSettingsW(0, context_.get(), space.toStdWString().c_str(), name.toStdWString().c_str(), buffer,
                 std::size(buffer), &written),
        qPrintable(QString("no %1 setting (error %2)").arg(name).arg(GetLastError())));
    QCOMPARE(QString::fromWCharArray(buffer), value);
}

void ManifestTest::runsAsInvoker()
{
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    QVERIFY(QueryActCtxW(
        0, context_.get(), nullptr, RunlevelInformationInActivationContext, &level, sizeof(level), nullptr));
    QCOMPARE(int(level.RunLevel), int(ACTCTX_RUN_LEVEL_AS_INVOKER));
    QCOMPARE(level.UiAccess, DWORD(0));
}

void ManifestTest::supportsWindows10And11()
{
    SIZE_T needed = 0;
    QueryActCtxW(0, context_.get(), nullptr, CompatibilityInformationInActivationContext, nullptr, 0, &needed);
    QVERIFY(needed >= sizeof(DWORD));
    std::vector<char> buffer(needed);
    QVERIFY(QueryActCtxW(0, context_.get(), nullptr, CompatibilityInformationInActivationContext, buffer.data(),
        buffer.size(), nullptr));
    QCOMPARE(needed, sizeof(CompatibilityInformation));
    const auto* info = reinterpret_cast<const CompatibilityInformation*>(buffer.data());
    QCOMPARE(info->elementCount, DWORD(1));
    QCOMPARE(int(info->elements[0].type), int(ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS));
    QVERIFY(IsEqualGUID(info->elements[0].id, windows10));
}

void ManifestTest::loadsCommonControls6()
{
    ULONG_PTR cookie = 0;
    QVERIFY(ActivateActCtx(context_.get(), &cookie));
    // Inside the program's activation context the loader takes comctl32 from the side-by-side
    // assembly the manifest names, not from the system folder.
    const HMODULE comctl = LoadLibraryW(L"comctl32.dll");
    wchar_t path[MAX_PATH] = {};
    if (comctl) {
        GetModuleFileNameW(comctl, path, MAX_PATH);
        FreeLibrary(comctl);
    }
    DeactivateActCtx(0, cookie);
    const QString loaded = QString::fromWCharArray(path).toLower();
    QVERIFY2(
        loaded.contains("\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6.0."), qPrintable(loaded));
}

QTEST_GUILESS_MAIN(ManifestTest)
#include "manifest_test.moc"
