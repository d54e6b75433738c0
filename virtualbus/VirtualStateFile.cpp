/*
 * Reads and writes the JSON files in which virtual devices keep their flash between runs. The path
 * comes from an override variable or the XDG state folder. Reading hands the file's bytes to the
 * caller's parser, and writing goes through QSaveFile. StateDocument and ParseStateDocument wrap
 * members in an object tagged with a "format" number, and the hex helpers turn fixed-size memories
 * into digit strings and back.
 */
#include "virtualbus/VirtualStateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <cctype>

namespace ravo::virt {

QString VirtualStateFilePath(const char* overrideVariable, const QString& fileName) {
    const QString explicitPath = qEnvironmentVariable(overrideVariable);
    if (!explicitPath.isEmpty())
        return explicitPath;
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, since the XDG base directory rules accept only
    // absolute paths.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/RAVO TKL RGB/") + fileName;
}

bool ReadVirtualStateFile(const QString& path, qint64 maxBytes, const char* device,
                          const QLoggingCategory& log,
                          const std::function<bool(const QByteArray&)>& parse) {
    QFile file(path);
    // A missing file counts as success and is not logged, so the caller simply keeps its factory
    // state.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(log, "cannot read the virtual %s state %s: %s", device, qUtf8Printable(path),
                  qUtf8Printable(file.errorString()));
        return false;
    }
    // The size is checked first, so an oversized file is refused without calling parse.
    // read(maxBytes) also caps the bytes taken if the file grew after the check.
    if (file.size() > maxBytes || !parse(file.read(maxBytes))) {
        qCWarning(log, "the virtual %s state %s is not valid; using the factory state", device,
                  qUtf8Printable(path));
        return false;
    }
    return true;
}

bool WriteVirtualStateFile(const QString& path, const QByteArray& bytes,
                           const QLoggingCategory& log, QString* error) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error != nullptr)
            *error = QStringLiteral("cannot create %1").arg(info.absolutePath());
        qCWarning(log, "cannot write %s: cannot create its folder", qUtf8Printable(path));
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes a temporary file and renames it only on commit, so any failure here,
    // including a short write, leaves the previous state file intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error != nullptr)
            *error = file.errorString();
        qCWarning(log, "cannot write %s: %s", qUtf8Printable(path),
                  qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

QByteArray StateDocument(QJsonObject members, int format) {
    members.insert(QStringLiteral("format"), format);
    return QJsonDocument(members).toJson(QJsonDocument::Indented);
}

std::optional<QJsonObject> ParseStateDocument(const QByteArray& bytes, int format) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject object = document.object();
    // toInt(-1) turns a missing or non-numeric "format" into -1, so such a document is refused for
    // any non-negative format.
    if (object.value(QStringLiteral("format")).toInt(-1) != format)
        return std::nullopt;
    return object;
}

QString HexString(const uint8_t* data, size_t length) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length)).toHex());
}

bool BytesFromHex(const QJsonObject& object, const char* name, uint8_t* out, size_t length) {
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isString())
        return false;
    const QByteArray text = value.toString().toLatin1();
    // The digits are checked before decoding because QByteArray::fromHex skips invalid characters
    // instead of failing.
    if (static_cast<size_t>(text.size()) != length * 2 ||
        !std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        return false;
    const QByteArray bytes = QByteArray::fromHex(text);
    if (static_cast<size_t>(bytes.size()) != length)
        return false;
    std::copy(bytes.begin(), bytes.end(), out);
    return true;
}

}  // namespace ravo::virt
