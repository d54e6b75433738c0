#pragma once

// The device's list of profiles ("ProfileList.ini" in its user folder, a JSON document): which
// profiles exist, under which names, and which one is selected. Each profile's file is named
// by its identifier, which never changes.

#include <QString>

namespace ravo {

// A new identifier for a profile or a macro: the local time to the millisecond, made unique
// within the run.
QString MakeTimeStampId();

struct CurrentProfile {
    bool ok = false;
    QString id;         // "profileUUID" of the selected entry
    QString errorText;  // why there is none, when !ok
};

// The selected profile of the list in `userFolder`. A missing, unreadable or empty list is
// replaced by one profile "profile_1": its file is made from `seedProfilePath` or, when the
// folder still holds the nameless profile file ".Json" of earlier versions, from that file,
// which is then removed (its settings are the user's). The profile file is written before the
// list, so a failure leaves no entry without its file.
CurrentProfile EnsureCurrentProfile(const QString& userFolder, const QString& seedProfilePath);

}  // namespace ravo
