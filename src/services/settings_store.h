#pragma once

#include <QString>

#include <optional>

// The program's persisted per-user settings. Reads come from an in-memory view filled when the
// store opens, so a read after a save sees the new value at once, before it reaches the disk.
// Plain keys live in QSettings; the two access tokens live only in the operating system's
// protected credential store (or, where none answers, in memory for this run).
namespace qiro {

bool saveAuthToken(const QString &value);
[[nodiscard]] std::optional<QString> getAuthToken();
[[nodiscard]] bool checkAuthToken();
bool removeAuthToken();

bool saveLang(const QString &value);
[[nodiscard]] std::optional<QString> getLang();
[[nodiscard]] bool checkLang();

bool savePhoneNumber(const QString &value);
[[nodiscard]] std::optional<QString> getPhoneNumber();
[[nodiscard]] bool checkPhoneNumber();
bool removePhoneNumber();

bool saveVideoQuality(const QString &value);
[[nodiscard]] std::optional<QString> getVideoQuality();
[[nodiscard]] bool checkVideoQuality();

bool savePopupAds(bool value);
[[nodiscard]] std::optional<bool> getPopupAds();

bool saveMtnAuthToken(const QString &value);
[[nodiscard]] std::optional<QString> getMtnAuthToken();

bool saveMtnRequestId(const QString &value);
[[nodiscard]] std::optional<QString> getMtnRequestId();

bool saveZainPhoneNumber(const QString &value);
[[nodiscard]] std::optional<QString> getZainPhoneNumber();

bool saveZainRequestId(const QString &value);
[[nodiscard]] std::optional<QString> getZainRequestId();

bool saveSpayPhoneNumber(const QString &value);
[[nodiscard]] std::optional<QString> getSpayPhoneNumber();

bool saveSpayRequestId(const QString &value);
[[nodiscard]] std::optional<QString> getSpayRequestId();

[[nodiscard]] std::optional<int> getPathId();
[[nodiscard]] bool checkPathId();

[[nodiscard]] std::optional<int> getClassId();
[[nodiscard]] bool checkClassId();

// The splash screen's first-run flag ("seen"); absent reads as false.
bool saveSeen(bool value);
[[nodiscard]] bool getSeen();

} // namespace qiro
