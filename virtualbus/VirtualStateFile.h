#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace ravo::virt {

// Where a virtual device keeps its flash between runs: the path in `overrideVariable` when
// set, else $XDG_STATE_HOME (or ~/.local/state) + "/RAVO TKL RGB/" + fileName.
QString VirtualStateFilePath(const char* overrideVariable, const QString& fileName);

// Hands the contents of the state file at `path` to `parse`. True when there is no file or
// `parse` accepted it; false (logged, naming `device`) when the file is unreadable, larger
// than maxBytes or refused, so the caller falls back to the factory state and leaves the file
// alone until it first saves over it.
bool ReadVirtualStateFile(const QString& path, qint64 maxBytes, const char* device,
                          const QLoggingCategory& log,
                          const std::function<bool(const QByteArray&)>& parse);

// Replaces the state file atomically, making its folder first. False (logged, with a reason
// in `error` when given) when it could not.
bool WriteVirtualStateFile(const QString& path, const QByteArray& bytes,
                           const QLoggingCategory& log, QString* error = nullptr);

// The JSON envelope of a state file: an object whose "format" member is `format`, with the
// memories as hex strings.
QByteArray StateDocument(QJsonObject members, int format);
std::optional<QJsonObject> ParseStateDocument(const QByteArray& bytes, int format);

QString HexString(const uint8_t* data, size_t length);
template <size_t N>
QString HexString(const std::array<uint8_t, N>& bytes) {
    return HexString(bytes.data(), N);
}

// Exactly N bytes in hex digits, else false and `out` untouched.
bool BytesFromHex(const QJsonObject& object, const char* name, uint8_t* out, size_t length);
template <size_t N>
bool BytesFromHex(const QJsonObject& object, const char* name, std::array<uint8_t, N>& out) {
    return BytesFromHex(object, name, out.data(), N);
}

}  // namespace ravo::virt
