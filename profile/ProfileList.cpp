#include "profile/ProfileList.h"

#include "profile/JsonFiles.h"

#include <QDateTime>
#include <QFile>

#include <atomic>

namespace ravo {

namespace {

constexpr char kListFile[] = "ProfileList.ini";
constexpr char kNamelessProfile[] = ".Json";
constexpr char kFirstProfileName[] = "profile_1";

}  // namespace

QString MakeTimeStampId() {
    static std::atomic<unsigned> sequence{0};
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMddHHmmsszzz");
    return stamp + QString::number(sequence.fetch_add(1) % 1000).rightJustified(3, '0');
}

CurrentProfile EnsureCurrentProfile(const QString& userFolder, const QString& seedProfilePath) {
    CurrentProfile result;
    const Json::Value list = LoadJsonFile(userFolder + kListFile);
    const Json::Value& entries =
        list.isObject() ? list["profilelist"] : Json::Value::nullSingleton();
    if (entries.isArray() && !entries.empty()) {
        const Json::Value& select = list["profileselect"];
        Json::ArrayIndex index = 0;
        if (select.isIntegral() && select.asLargestInt() >= 0 &&
            select.asLargestInt() < static_cast<Json::LargestInt>(entries.size())) {
            index = static_cast<Json::ArrayIndex>(select.asLargestInt());
        }
        const Json::Value& id = entries[index].isObject() ? entries[index]["profileUUID"]
                                                          : Json::Value::nullSingleton();
        if (id.isString() && !id.asString().empty() &&
            id.asString().find_first_of("/\\") == std::string::npos) {
            result.ok = true;
            result.id = QString::fromStdString(id.asString());
            return result;
        }
        result.errorText = QString("%1 names no usable profile at entry %2")
                               .arg(userFolder + kListFile)
                               .arg(index);
        return result;
    }

    const QString id = MakeTimeStampId();
    const QString nameless = userFolder + kNamelessProfile;
    const bool takeOver = QFile::exists(nameless) && LoadJsonFile(nameless).isObject();
    Json::Value profile = LoadJsonFile(takeOver ? nameless : seedProfilePath);
    if (!profile.isObject()) {
        result.errorText = "the default profile cannot be read: " + seedProfilePath;
        return result;
    }
    profile["profilename"] = kFirstProfileName;
    profile["profileUUID"] = id.toStdString();
    if (!WriteJsonFile(profile, userFolder + id + ".Json", &result.errorText)) {
        return result;
    }
    Json::Value entry;
    entry["profilename"] = kFirstProfileName;
    entry["profileUUID"] = id.toStdString();
    entry["profileislink"] = 0;
    entry["profilelinkmame"] = "";
    Json::Value newList;
    newList["profilelist"].append(entry);
    newList["profileselect"] = 0;
    if (!WriteJsonFile(newList, userFolder + kListFile, &result.errorText)) {
        QFile::remove(userFolder + id + ".Json");
        return result;
    }
    if (takeOver) {
        QFile::remove(nameless);
    }
    result.ok = true;
    result.id = id;
    return result;
}

}  // namespace ravo
