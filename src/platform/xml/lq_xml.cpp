// Loading and saving whole documents: choosing the encoding of what is read, and the
// declaration that a written document starts with.
#include "platform/xml/lq_xml.h"

#include "platform/text/win1250.h"
#include "platform/xml/lq_xml_parser.h"
#include "platform/xml/lq_xml_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace
{

constexpr auto ParserId = "Kalvora lqXML https://kalvora.example/lqxml";

[[noreturn]] void fail(const QString &what, const QFileDevice &file)
{
    // The reason is the file object's latest error, so this has to be called before another
    // operation on the file replaces it.
    throw TlqXMLError(
        (what + QStringLiteral(" ") + file.fileName() + QStringLiteral(": ") + file.errorString())
            .toStdString());
}

} // namespace

TlqXML::TlqXML(bool SettingsForSmallOutput) : FXML(std::make_unique<TlqXMLNode>())
{
    // The root stands for the whole document and has no tag in the text, so its flag is set here
    // by hand.
    FXML->setHasEndTag(true);
    if (SettingsForSmallOutput) {
        FBuildConfig.IndentStr.clear();
        FBuildConfig.NewLineStr.clear();
        FBuildConfig.AddInfoNode = false;
    }
}

bool TlqXML::parse(QStringView text, QByteArrayView singleBytes, const TlqXMLOnParseNode &AOnParseNode)
{
    bool stopped = false;
    TlqXMLOnParseNode watch;
    if (AOnParseNode) {
        watch = [&](TlqXML *d, TlqXMLNode *node, bool &del, bool &brk) {
            AOnParseNode(d, node, del, brk);
            stopped = stopped || brk;
        };
    }
    const bool ok = singleBytes.data()
                        ? TlqXMLParser::parseSingleByte(this, singleBytes, FBuildConfig.TrimData,
                                                        FAllowNoEndTag, watch, *FXML, FArena)
                        : TlqXMLParser::parseUtf16(this, text, FBuildConfig.TrimData, FAllowNoEndTag, watch,
                                                   *FXML, FArena);
    // A stop asked for by the callback ends the load before any repair.
    if (FAllowNoEndTag && !stopped)
        TlqXMLParser::repairUnclosed(*FXML);
    return ok;
}

void TlqXML::clearForLoad()
{
    FXML->Clear();
    // The root is the only way into the tree, so no node of the last load is left.
    FArena.reset();
}

bool TlqXML::LoadFromBytes(QByteArrayView bytes, bool ForceUnicodeWithoutID,
                           const TlqXMLOnParseNode &AOnParseNode)
{
    clearForLoad();
    if (bytes.size() < 2)
        return false;
    const bool bom = uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE;
    if (ForceUnicodeWithoutID || bom) {
        FBuildConfig.Unicode = true;
        const QByteArrayView body = bom && !ForceUnicodeWithoutID ? bytes.sliced(2) : bytes;
        const qsizetype units = body.size() / 2;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        if ((quintptr(body.data()) % alignof(char16_t)) == 0)
            return parse(QStringView(reinterpret_cast<const char16_t *>(body.data()), units), {},
                         AOnParseNode);
#endif
        QString copy(units, Qt::Uninitialized);
        for (qsizetype i = 0; i < units; ++i)
            copy[i] = QChar(char16_t(uchar(body[2 * i]) | (uchar(body[2 * i + 1]) << 8)));
        return parse(copy, {}, AOnParseNode);
    }
    FBuildConfig.Unicode = false;
    return parse({}, bytes, AOnParseNode);
}

bool TlqXML::LoadFromString(const QString &AString, bool ForceUnicodeWithoutID,
                            const TlqXMLOnParseNode &AOnParseNode)
{
    if (!ForceUnicodeWithoutID) {
        const QByteArray bytes(reinterpret_cast<const char *>(AString.utf16()), AString.size() * 2);
        return LoadFromBytes(bytes, false, AOnParseNode);
    }
    clearForLoad();
    if (AString.size() < 1)
        return false;
    FBuildConfig.Unicode = true;
    return parse(AString, {}, AOnParseNode);
}

bool TlqXML::LoadFromStream(QIODevice *AStream, bool ForceUnicodeWithoutID,
                            const TlqXMLOnParseNode &AOnParseNode)
{
    return LoadFromBytes(AStream->readAll(), ForceUnicodeWithoutID, AOnParseNode);
}

// Both file loads read the file whole and let go of it before the text is parsed.
bool TlqXML::LoadFromFile(const QString &FileName, bool ForceUnicodeWithoutID,
                          const TlqXMLOnParseNode &AOnParseNode)
{
    return LoadFromFile_Buffered(FileName, ForceUnicodeWithoutID, AOnParseNode);
}

bool TlqXML::LoadFromFile_Buffered(const QString &FileName, bool ForceUnicodeWithoutID,
                                   const TlqXMLOnParseNode &AOnParseNode)
{
    // A missing file is an ordinary false, while a file that exists but cannot be opened throws.
    if (!QFileInfo::exists(FileName))
        return false;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Nie można otworzyć pliku"), file);
    const QByteArray bytes = file.readAll();
    file.close();
    return LoadFromBytes(bytes, ForceUnicodeWithoutID, AOnParseNode);
}

void TlqXML::prepareInfoNode(bool bomWritten)
{
    // Asking for the node type keeps an ordinary element named "xml" from being taken for the
    // declaration. The node is created when absent and reused by the next save, so saving changes
    // the tree itself.
    TlqXMLNode *info = FXML->NodeByName(QStringLiteral("xml"), 0, true, nSpec, true);
    // A new node is appended at the end, but the declaration has to come before everything else.
    FXML->MoveToIndex(info, 0);
    info->Attr().GetByName(QStringLiteral("encoding"))->setValue(bomWritten ? u"UTF-16" : u"WINDOWS-1250");
    info->Attr().GetByName(QStringLiteral("parser"))->setValue(QString::fromLatin1(ParserId));
}

void TlqXML::writeDocument(TlqXMLWriter &writer, bool BuildWithoutUnicodeID)
{
    const bool bom = FBuildConfig.Unicode && !BuildWithoutUnicodeID;
    if (bom)
        writer.putBytes("\xFF\xFE");
    // This may add a node and shift the others, so it has to run before the loop over the
    // children.
    if (FBuildConfig.AddInfoNode)
        prepareInfoNode(bom);
    // Only the root's children are written; the root has no markup of its own.
    for (int i = 0; i < FXML->Count(); ++i)
        writer.writeNode(*FXML->NodeByIndex(i), QString());
}

void TlqXML::SaveToStream(QIODevice *AStream, bool BuildWithoutUnicodeID)
{
    TlqXMLWriter writer(FBuildConfig, AStream);
    writeDocument(writer, BuildWithoutUnicodeID);
    writer.flush();
}

QByteArray TlqXML::SaveToBytes(bool BuildWithoutUnicodeID)
{
    TlqXMLWriter writer(FBuildConfig);
    writeDocument(writer, BuildWithoutUnicodeID);
    return writer.bytes();
}

QString TlqXML::SaveToString(bool BuildWithoutUnicodeID)
{
    const QByteArray bytes = SaveToBytes(BuildWithoutUnicodeID);
    // Two bytes make one character, so 10 bytes give 5. The first character is the mark, unless
    // BuildWithoutUnicodeID left it out.
    if (FBuildConfig.Unicode)
        return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
    return kalvora::text::fromWin1250(bytes);
}

// The old file stays as it was until the new one is written whole: a failed save (a full disk) must not
// leave a document that is neither.
static void openForWriting(QSaveFile &file)
{
    const QString folder = QFileInfo(file.fileName()).absolutePath();
    // QSaveFile puts its temporary file beside the target, so the folder must exist before open().
    // For a folder that is already there mkpath simply succeeds.
    if (!QDir().mkpath(folder))
        throw TlqXMLError(("Nie można utworzyć folderu " + folder).toStdString());
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Nie można zapisać pliku"), file);
}

void TlqXML::SaveToFile(const QString &FileName, bool BuildWithoutUnicodeID)
{
    QSaveFile file(FileName);
    openForWriting(file);
    SaveToStream(&file, BuildWithoutUnicodeID);
    // Only commit() replaces the target. If an exception leaves this method earlier, the
    // destructor of QSaveFile throws the temporary file away.
    if (!file.commit())
        fail(QStringLiteral("Nie można zapisać pliku"), file);
}

void TlqXML::SaveToFile_Buffered(const QString &FileName, bool BuildWithoutUnicodeID)
{
    // The document is built in memory before the file is opened, so a failure while building it
    // touches nothing on disk.
    const QByteArray bytes = SaveToBytes(BuildWithoutUnicodeID);
    QSaveFile file(FileName);
    openForWriting(file);
    // A short write ends the test before commit(), so a cut-off document does not replace the old
    // one.
    if (file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("Nie można zapisać pliku"), file);
}

QString TlqXMLNode::SaveToString(const TlqXMLBuildConfig &BuildConfig, const QString &LineBegin) const
{
    TlqXMLBuildConfig config = BuildConfig;
    // The bytes are read back as QChar below, which holds only for UTF-16 output, so the caller's
    // encoding is overridden in the copy.
    config.Unicode = true;
    TlqXMLWriter writer(config);
    writer.writeNode(*this, LineBegin);
    const QByteArray &bytes = writer.bytes();
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

void TlqXMLNode::SaveToStream(QIODevice *AStream, const TlqXMLBuildConfig &BuildConfig,
                              const QString &LineBegin) const
{
    TlqXMLWriter writer(BuildConfig, AStream);
    // The node goes straight to the writer, without the mark or declaration that a document save
    // may put first, so it can be placed inside other output.
    writer.writeNode(*this, LineBegin);
    writer.flush();
}
