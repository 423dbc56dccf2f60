#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace common {
class CancelToken;
}

namespace staticdata {

// Why an archive was not extracted. `userText()` is shown to the user; the
// diagnostic text also names the entry that failed.
class ZipExtractionError final : public std::runtime_error
{
public:
    ZipExtractionError(QString reason, QString entryName = {});

    [[nodiscard]] const QString &reason() const { return m_reason; }
    [[nodiscard]] const QString &entryName() const { return m_entryName; }
    [[nodiscard]] QString userText() const;
    [[nodiscard]] QString diagnosticText() const;

private:
    QString m_reason;
    QString m_entryName;
};

// Entries are copied in chunks of this size; a cancel takes effect between chunks.
inline constexpr std::size_t ZipCopyChunkBytes = std::size_t(1) << 20;

struct ZipExtractionLimits
{
    // Uncompressed bytes actually written, whatever the entry headers claim.
    std::uint64_t maxTotalBytes = std::uint64_t(4) << 30;
    std::int64_t maxEntries = 100000;
};

// The path components of an entry name that may be written inside the target
// folder, or empty when the name must be refused: empty, absolute, a drive letter,
// a backslash, a NUL or any ".." component. "." and empty components are dropped,
// so "a//./b" is {"a", "b"}; a name of only those ("./") yields an empty list.
[[nodiscard]] std::optional<std::vector<std::string>> safeEntryComponents(std::string_view name);

// Whether a symbolic link at `linkComponents` (its own path inside the folder)
// pointing at `target` stays inside the folder, judged on the text alone.
[[nodiscard]] bool symlinkTargetStaysInside(const std::vector<std::string> &linkComponents, std::string_view target);

// Whether a link at `linkComponents` pointing at `target` passes through one of
// `links` (the paths of every link of the archive) on its way: judged as text, such a
// target could leave the folder through the other link's target ("m" -> "l/.." with
// "l" -> "."), so it is refused whatever the text check says. A last component that
// names a link is no passage: that link is checked on its own.
[[nodiscard]] bool symlinkTargetPassesThroughLink(const std::vector<std::string> &linkComponents,
                                                  std::string_view target,
                                                  const std::set<std::vector<std::string>> &links);

// Extracts every entry of the ZIP file into `targetDir`, which must exist. Data is
// read only through libzip, which checks each entry's CRC-32. Directories and files
// are created through descriptors opened with O_NOFOLLOW, so no write can pass
// through a link; allowed symbolic links (inside the folder, through no other link of
// the archive) are created after all regular files.
// Throws ZipExtractionError; what was written before the failure stays. A quit must
// not wait for the whole archive: once `cancel` is cancelled (read from whichever
// thread extracts), it stops within a chunk of the entry being written, with
// common::Cancelled, and creates no link.
void extractZipArchive(const QString &zipPath, const QString &targetDir, const ZipExtractionLimits &limits = {},
                       const common::CancelToken *cancel = nullptr);

} // namespace staticdata
