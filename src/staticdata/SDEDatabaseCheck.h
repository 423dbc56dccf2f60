#pragma once

#include <QString>

namespace staticdata {

// Whether the file starts with the 16-byte SQLite header ("SQLite format 3" and a
// zero byte).
[[nodiscard]] bool hasValidSDEHeader(const QString &path);

// Whether the file, opened read-only, is a finished static-data database: the
// twelve tables the application reads, invTypes with volume and portionSize,
// invSkillAttrs with rank, at least 1000 stations and a user version above 10.
[[nodiscard]] bool hasValidSDESchema(const QString &path);

} // namespace staticdata
