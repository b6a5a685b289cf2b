// SPDX-License-Identifier: GPL-3.0-or-later
#include "skip.h"

// Cross-compiles the Windows resource script and sound output with MinGW and reads back what went in.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace {

const QString sourceDir = QStringLiteral(TAVRINO_SOURCE_DIR);
const QString windres = QStringLiteral("x86_64-w64-mingw32-windres");
const QString compiler = QStringLiteral("x86_64-w64-mingw32-g++");

constexpr int iconType = 3; // RT_ICON
constexpr int groupIconType = 14; // RT_GROUP_ICON
constexpr int versionType = 16; // RT_VERSION
constexpr int manifestType = 24; // RT_MANIFEST

// A file that cannot be opened gives the same empty array as an empty file, so callers that need
// content must check for it.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads through a raw pointer, so the caller must know that two bytes exist at the offset.
quint16 u16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Rounds up to a multiple of 4 and leaves multiples alone: 5 gives 8 & ~3 = 8, and 8 gives 11 & ~3
// = 8.
qsizetype alignTo4(qsizetype at)
{
    return (at + 3) & ~qsizetype(3);
}

// A resource type or name: a number, or a string when the number is -1.
struct ResourceKey {
    // Numeric identifiers are unsigned 16-bit values, so -1 cannot clash with one.
    int number = -1;
    QString text;
    // Both members take part, so two string keys, which share the number -1, stay distinct in the
    // map.
    bool operator<(const ResourceKey& other) const
    {
        return std::tie(number, text) < std::tie(other.number, other.text);
    }
};

// Moves the offset past the key it read, which lets readResFile call it twice in a row for type
// and name.
ResourceKey readKey(const QByteArray& bytes, qsizetype& at)
{
    // 0xFFFF marks a numeric key, with the number in the next two bytes; anything else is the
    // first character of a NUL-terminated UTF-16 string.
    if (u16(bytes, at) == 0xFFFF) {
        ResourceKey key{u16(bytes, at + 2), {}};
        at += 4;
        return key;
    }
    ResourceKey key;
    for (; u16(bytes, at) != 0; at += 2)
        key.text += QChar(u16(bytes, at));
    at += 2;
    return key;
}

struct Resource {
    quint16 language = 0;
    QByteArray data;
};

using ResourceTable = std::map<std::pair<ResourceKey, ResourceKey>, Resource>;

// Reads a compiled .res file: a run of headers, each followed by its data, all aligned to 4 bytes.
std::optional<ResourceTable> readResFile(const QByteArray& bytes)
{
    ResourceTable table;
    qsizetype at = 0;
    // 32 bytes is the smallest header: two sizes (8), two numeric keys (8) and the fixed fields
    // (16). Empty input therefore gives an empty table, not nullopt.
    while (at + 32 <= bytes.size()) {
        const quint32 dataSize = u32(bytes, at);
        const quint32 headerSize = u32(bytes, at + 4);
        // The sum is done in 64 bits because two 32-bit sizes could wrap. The lower limit on the
        // header also ensures that the loop moves forward.
        if (headerSize < 32 || quint64(at) + headerSize + dataSize > quint64(bytes.size()))
            return std::nullopt;
        qsizetype field = at + 8;
        const ResourceKey type = readKey(bytes, field);
        const ResourceKey name = readKey(bytes, field);
        field = alignTo4(field);
        // After the aligned keys come a 4-byte data version and 2 bytes of memory flags, then the
        // language.
        const quint16 language = u16(bytes, field + 6);
        // A .res file opens with an empty entry, which must stay out of the table for the resource
        // count to hold. Language is not part of the key, so a later entry with the same type and
        // name replaces the earlier one.
        if (dataSize > 0)
            table[{type, name}] = Resource{language, bytes.mid(at + headerSize, dataSize)};
        at = alignTo4(at + headerSize + dataSize);
    }
    return table;
}

// One node of a version block: a key, a value, and the nodes inside it.
struct VersionNode {
    QString key;
    QByteArray value;
    bool textValue = false;
    std::vector<VersionNode> children;

    // The pointer refers into this node's own children, so the root must outlive it; callers keep
    // the root in a local variable.
    const VersionNode* child(const QString& wanted) const
    {
        for (const VersionNode& node : children)
            if (node.key == wanted)
                return &node;
        return nullptr;
    }
    // Stops at the first NUL or at the end of the value, so a terminator counted in the length
    // does not end up in the text.
    QString text() const
    {
        QString result;
        for (qsizetype i = 0; i + 1 < value.size() && u16(value, i) != 0; i += 2)
            result += QChar(u16(value, i));
        return result;
    }
};

// A node holds three 16-bit fields (total length, value length, type), a NUL-terminated key, the
// value and the children, with padding between. For the root, the 15-character VS_VERSION_INFO
// ends at 6 + 30 = 36, its terminator at 38, and the value starts at 40. Alignment counts from the
// start of the data, so offsets stay absolute through the recursion.
VersionNode readVersionNode(const QByteArray& bytes, qsizetype at)
{
    const qsizetype end = at + u16(bytes, at);
    const quint16 valueLength = u16(bytes, at + 2);
    VersionNode node;
    node.textValue = u16(bytes, at + 4) == 1;
    qsizetype field = at + 6;
    for (; u16(bytes, field) != 0; field += 2)
        node.key += QChar(u16(bytes, field));
    field = alignTo4(field + 2);
    // Text values count 16-bit units, binary values count bytes.
    const qsizetype valueBytes = node.textValue ? 2 * valueLength : valueLength;
    node.value = bytes.mid(field, valueBytes);
    // Children fill the rest of the node. A child's length leaves out the padding after it, so
    // each step aligns again.
    for (field = alignTo4(field + valueBytes); field < end;) {
        node.children.push_back(readVersionNode(bytes, field));
        field = alignTo4(field + u16(bytes, field));
    }
    return node;
}

} // namespace

class WindowsBuildTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void versionStrings_data();
    void versionStrings();
    void versionNumbersAndLanguage();
    void iconGroupNamesBothImages();
    void iconImagesMatchTheIcoFile();
    void cuesAreEmbeddedUnchanged();
    void manifestIsTheOneTheLoaderReads();
    void soundOutputLinks();

private:
    const Resource* find(ResourceKey type, int id) const;
    VersionNode versionBlock() const;

    QTemporaryDir dir_;
    // Filled once in initTestCase; pointers returned by find stay valid because nothing changes
    // the table afterwards.
    ResourceTable resources_;
};

void WindowsBuildTest::initTestCase()
{
    if (QStandardPaths::findExecutable(windres).isEmpty() || QStandardPaths::findExecutable(compiler).isEmpty())
        TAVRINO_SKIP_MISSING("MinGW cross tools missing: install g++-mingw-w64-x86-64 and binutils-mingw-w64-x86-64");
    QVERIFY(dir_.isValid());
    QProcess process;
    // Merged channels put the tool's error output into the failure messages below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(windres, {"-O", "res", "-i", QStringLiteral(TAVRINO_RC_FILE), "-o", dir_.filePath("tavrino.res")});
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAll().constData());
    const std::optional<ResourceTable> table = readResFile(readAll(dir_.filePath("tavrino.res")));
    QVERIFY(table);
    resources_ = *table;
}

const Resource* WindowsBuildTest::find(ResourceKey type, int id) const
{
    const auto found = resources_.find({type, ResourceKey{id, {}}});
    return found == resources_.end() ? nullptr : &found->second;
}

VersionNode WindowsBuildTest::versionBlock() const
{
    const Resource* version = find({versionType, {}}, 1);
    // Without a version resource the node is empty, so the callers' first comparison, of key or
    // value size, fails.
    return version ? readVersionNode(version->data, 0) : VersionNode{};
}

void WindowsBuildTest::versionStrings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("file version") << "FileVersion"
                                  << "1.00";
    QTest::newRow("product version") << "ProductVersion"
                                     << "1.00";
    QTest::newRow("product name") << "ProductName"
                                  << "Tavrino";
    QTest::newRow("internal name") << "InternalName"
                                   << "Tavrino";
    QTest::newRow("file name") << "OriginalFilename"
                               << "Tavrino.exe";
    QTest::newRow("company is the web address") << "CompanyName"
                                                << "https://tavrino.org";
}

void WindowsBuildTest::versionStrings()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    const VersionNode root = versionBlock();
    QCOMPARE(root.key, "VS_VERSION_INFO");
    const VersionNode* strings = root.child("StringFileInfo");
    QVERIFY(strings);
    // The key joins language 0x0409 and code page 0x04b0, which is 1200, the same pair the
    // Translation value holds.
    const VersionNode* usEnglishUnicode = strings->child("040904b0");
    QVERIFY(usEnglishUnicode);
    const VersionNode* entry = usEnglishUnicode->child(name);
    QVERIFY(entry);
    QCOMPARE(entry->text(), value);
}

void WindowsBuildTest::versionNumbersAndLanguage()
{
    const VersionNode root = versionBlock();
    // The fixed version information is 13 32-bit values; checking its size first keeps the reads
    // below in range.
    QCOMPARE(root.value.size(), 52);
    QCOMPARE(u32(root.value, 0), 0xFEEF04BDu);
    QCOMPARE(u32(root.value, 8), 0x00010000u); // file version 1.0
    QCOMPARE(u32(root.value, 12), 0u);
    QCOMPARE(u32(root.value, 16), 0x00010000u); // product version 1.0
    QCOMPARE(u32(root.value, 20), 0u);

    const VersionNode* vars = root.child("VarFileInfo");
    QVERIFY(vars);
    const VersionNode* translation = vars->child("Translation");
    QVERIFY(translation);
    QCOMPARE(translation->value.size(), 4);
    QCOMPARE(u16(translation->value, 0), 0x0409); // US English
    QCOMPARE(u16(translation->value, 2), 1200); // Unicode

    for (const auto& [key, resource] : resources_)
        QCOMPARE(resource.language, 0x0409);
}

void WindowsBuildTest::iconGroupNamesBothImages()
{
    const Resource* group = find({groupIconType, {}}, 1);
    QVERIFY(group);
    const QByteArray& dir = group->data;
    // A 6-byte header and two 14-byte entries make 34 bytes, so entries start at 6 and 20.
    QCOMPARE(dir.size(), 6 + 2 * 14);
    QCOMPARE(u16(dir, 2), 1);
    QCOMPARE(u16(dir, 4), 2);

    const std::pair<int, int> expected[] = {{30001, 8}, {30002, 32}};
    for (int i = 0; i < 2; ++i) {
        const qsizetype entry = 6 + 14 * i;
        const auto [id, bits] = expected[i];
        QCOMPARE(u16(dir, entry + 12), id);
        QCOMPARE(quint8(dir[entry]), 0); // 0 stands for 256 pixels
        QCOMPARE(quint8(dir[entry + 1]), 0);
        QCOMPARE(u16(dir, entry + 6), bits);
        const Resource* image = find({iconType, {}}, id);
        QVERIFY(image);
        // The group repeats each image's byte size, which must agree with the image resource
        // itself.
        QCOMPARE(u32(dir, entry + 8), quint32(image->data.size()));
    }

    // The loop above has already shown that both images exist, so the results of find are used
    // without a null check.
    const QByteArray dib = find({iconType, {}}, 30001)->data;
    QCOMPARE(u32(dib, 4), 256u);
    QCOMPARE(u32(dib, 8), 512u); // colours and transparency mask stacked
    QCOMPARE(u16(dib, 14), 8);
    const QByteArray png = find({iconType, {}}, 30002)->data;
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    // PNG numbers are big-endian. Width follows the 8-byte signature and the header chunk's length
    // and type, 8 + 4 + 4 = 16.
    QCOMPARE(qFromBigEndian<quint32>(png.constData() + 16), 256u);
    QCOMPARE(qFromBigEndian<quint32>(png.constData() + 20), 256u);
    QCOMPARE(int(png[24]), 8);
    QCOMPARE(int(png[25]), 6); // RGBA
}

void WindowsBuildTest::iconImagesMatchTheIcoFile()
{
    const QByteArray ico = readAll(sourceDir + "/resources/icons/tavrino.ico");
    QVERIFY(ico.size() > 6 + 2 * 16);
    QCOMPARE(u16(ico, 4), 2);
    for (int i = 0; i < 2; ++i) {
        const qsizetype entry = 6 + 16 * i;
        // A 16-byte .ico entry gives the image's size at 8 and its file offset at 12, where a
        // group entry has the resource number instead.
        const QByteArray image = ico.mid(u32(ico, entry + 12), u32(ico, entry + 8));
        const Resource* resource = find({iconType, {}}, 30001 + i);
        QVERIFY(resource);
        QVERIFY2(resource->data == image, qPrintable(QString("image %1 differs from tavrino.ico").arg(30001 + i)));
    }
}

void WindowsBuildTest::cuesAreEmbeddedUnchanged()
{
    for (int id = 101; id <= 107; ++id) {
        const QByteArray file = readAll(QString("%1/resources/cues/%2.wav").arg(sourceDir).arg(id));
        QVERIFY(!file.isEmpty());
        // WAVE is a string type, hence the -1, while the cues themselves are named by number.
        const Resource* cue = find({-1, "WAVE"}, id);
        QVERIFY2(cue, qPrintable(QString("no WAVE resource %1").arg(id)));
        QVERIFY(cue->data == file);
    }
}

void WindowsBuildTest::manifestIsTheOneTheLoaderReads()
{
    // Resource 1 is the manifest Windows applies when it starts the process.
    const Resource* manifest = find({manifestType, {}}, 1);
    QVERIFY(manifest);
    const QByteArray configured = readAll(QStringLiteral(TAVRINO_MANIFEST_FILE));
    QVERIFY(configured.contains("<assembly "));
    QVERIFY(manifest->data == configured);
    // The total of 12 makes a stray or missing resource fail even when no other test looks for it.
    QCOMPARE(resources_.size(), size_t(1 + 2 + 7 + 1 + 1)); // icon group, its images, cues, version, manifest
}

void WindowsBuildTest::soundOutputLinks()
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The linker needs an object file, so the script is compiled again as COFF instead of .res.
    process.start(windres, {"-O", "coff", "-i", QStringLiteral(TAVRINO_RC_FILE), "-o", dir_.filePath("tavrino_rc.o")});
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAll().constData());

    process.start(compiler,
        {"-std=c++20", "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-I" + sourceDir + "/src/sound",
            sourceDir + "/src/sound/sound_output_windows.cpp", sourceDir + "/src/sound/wave.cpp",
            QStringLiteral(TAVRINO_STUB_MAIN), dir_.filePath("tavrino_rc.o"), "-lwinmm", "-o",
            dir_.filePath("Tavrino.exe")});
    QVERIFY(process.waitForFinished(120000));
    QVERIFY2(process.exitCode() == 0, process.readAll().constData());
    // Windows executables begin with the letters MZ; the program is only linked here, not run.
    QVERIFY(readAll(dir_.filePath("Tavrino.exe")).startsWith("MZ"));
}

TAVRINO_TEST_GUILESS_MAIN(WindowsBuildTest)
#include "windows_build_test.moc"
