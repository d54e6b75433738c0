/*
 * Reads and rewrites the colour picker's palette document. Open returns the user file, or seeds it
 * from the default file. The two save routines reload the file from disk, patch only their own
 * half of the "coloroptioninfo" object and write the whole document back. The static readers take
 * the preset index and favourite swatches from a loaded document without changing it. Root and
 * SwatchArray repair wrong JSON types in place so writes always land in objects; ReadRoot is the
 * read-only counterpart, which falls back to a shared null value.
 */
#include "profile/ColourOptionFile.h"

#include "profile/JsonFiles.h"
#include "profile/TextRoutines.h"

#include <QFile>

namespace ravo {

namespace {

constexpr char kRoot[] = "coloroptioninfo";
constexpr char kPresets[] = "palletDialogcoloroption";
constexpr char kPresetIndex[] = "palletDialogcoloroption_selectitem";
constexpr char kFavourites[] = "palletDialogcollectcoloroption";
constexpr char kFavouriteIndex[] = "palletDialogcollectcoloroption_selectitem";

// The document's "coloroptioninfo" object, made one when it is anything else.
Json::Value& Root(Json::Value& doc) {
    if (!doc.isObject())
        doc = Json::Value(Json::objectValue);
    Json::Value& root = doc[kRoot];
    if (!root.isObject())
        root = Json::Value(Json::objectValue);
    return root;
}

// The array member `name` of `root` with at least 20 objects.
Json::Value& SwatchArray(Json::Value& root, const char* name) {
    Json::Value& list = root[name];
    if (!list.isArray())
        list = Json::Value(Json::arrayValue);
    // Example: an array holding 3 objects gets empty objects at indexes 3 to 19, because the
    // non-const operator[] grows the array. An element that is a string is replaced by an empty
    // object. Elements past index 19 are kept.
    for (Json::ArrayIndex i = 0; i < static_cast<Json::ArrayIndex>(kColourSwatchCount); ++i) {
        if (i >= list.size() || !list[i].isObject())
            list[i] = Json::Value(Json::objectValue);
    }
    return list;
}

const Json::Value& ReadRoot(const Json::Value& doc) {
    // A static null gives the caller a reference that outlives the call, and further const lookups
    // on it still yield null, so chained reads such as ReadRoot(doc)[kFavourites] need no checks.
    static const Json::Value null;
    if (!doc.isObject() || !doc[kRoot].isObject())
        return null;
    return doc[kRoot];
}

}  // namespace

Json::Value ColourOptionFile::Open(QString* error) {
    Json::Value doc = LoadJsonFile(m_user);
    // Any parsed document is accepted here, even one that is not an object; LoadForSaving is
    // stricter.
    if (!doc.isNull())
        return doc;
    doc = LoadJsonFile(m_default);
    if (doc.isNull()) {
        if (error)
            *error = QStringLiteral("%1: no palette file to start from").arg(m_default);
        return doc;
    }
    // The user file exists but could not be read. An older ".unreadable" copy is removed first so
    // the rename has a free name, so only one such copy is kept.
    if (QFile::exists(m_user)) {
        const QString aside = m_user + QStringLiteral(".unreadable");
        QFile::remove(aside);
        QFile::rename(m_user, aside);
    }
    // Shown even when it cannot be stored; the next save tries again.
    static_cast<void>(WriteJsonFile(doc, m_user, error));
    return doc;
}

Json::Value ColourOptionFile::LoadForSaving() const {
    Json::Value doc = LoadJsonFile(m_user);
    // Unlike Open, this requires an object, so a user file of another JSON type is not patched; it
    // is started again from the default file, or from an empty object.
    if (doc.isObject())
        return doc;
    doc = LoadJsonFile(m_default);
    return doc.isObject() ? doc : Json::Value(Json::objectValue);
}

bool ColourOptionFile::SavePresets(const std::array<uint32_t, kColourSwatchCount>& colours,
                                   int presetIndex, QString* error) {
    Json::Value doc = LoadForSaving();
    Json::Value& root = Root(doc);
    Json::Value& list = SwatchArray(root, kPresets);
    for (int i = 0; i < kColourSwatchCount; ++i)
        list[i]["color"] = WideToUtf8(HexWord(colours[static_cast<size_t>(i)]));
    // The index is stored as given; PresetIndex later gives -1 unless the stored value is an int.
    root[kPresetIndex] = presetIndex;
    return WriteJsonFile(doc, m_user, error);
}

bool ColourOptionFile::SaveFavourites(const std::array<uint32_t, kColourSwatchCount>& colours,
                                      const std::array<QString, kColourSwatchCount>& userData,
                                      int favouriteIndex, QString* error) {
    Json::Value doc = LoadForSaving();
    Json::Value& root = Root(doc);
    Json::Value& list = SwatchArray(root, kFavourites);
    for (int i = 0; i < kColourSwatchCount; ++i) {
        list[i]["color"] = WideToUtf8(HexWord(colours[static_cast<size_t>(i)]));
        list[i]["UserData"] = WideToUtf8(userData[static_cast<size_t>(i)]);
    }
    root[kFavouriteIndex] = favouriteIndex;
    return WriteJsonFile(doc, m_user, error);
}

bool ColourOptionFile::HasPresetIndex(const Json::Value& doc) {
    // Both tests matter: a member stored as the string "3" exists but is not an int, so
    // PresetIndex returns -1 for it.
    return ReadRoot(doc).isMember(kPresetIndex) && ReadRoot(doc)[kPresetIndex].isInt();
}

int ColourOptionFile::PresetIndex(const Json::Value& doc) {
    return HasPresetIndex(doc) ? ReadRoot(doc)[kPresetIndex].asInt() : -1;
}

std::array<FavouriteSwatch, kColourSwatchCount> ColourOptionFile::Favourites(
    const Json::Value& doc) {
    std::array<FavouriteSwatch, kColourSwatchCount> out{};
    const Json::Value& list = ReadRoot(doc)[kFavourites];
    if (!list.isArray())
        return out;
    // At most 20 elements are read. In a shorter array, the remaining swatches keep stored false
    // and colour 0. An element without "color" also stays unstored, while one whose "color" is not
    // a string counts as stored with colour 0.
    for (Json::ArrayIndex i = 0; i < list.size() && i < kColourSwatchCount; ++i) {
        const Json::Value& e = list[i];
        if (!e.isObject() || !e.isMember("color"))
            continue;
        FavouriteSwatch& s = out[i];
        s.stored = true;
        s.colour = ParseColour(e["color"]);
        s.userData = e["UserData"].isString() ? Utf8ToWide(e["UserData"].asString()) : QString();
    }
    return out;
}

uint32_t ColourOptionFile::ParseColour(const Json::Value& text) {
    if (!text.isString())
        return 0;
    bool ok = false;
    // Text that is not hexadecimal, or that overflows 32 bits, sets ok to false and yields 0, the
    // same value a stored "00000000" gives.
    const uint32_t value = QString::fromStdString(text.asString()).toUInt(&ok, 16);
    return ok ? value : 0;
}

}  // namespace ravo
