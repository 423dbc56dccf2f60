/*
 * Unpacks a ZIP archive into an existing folder so that nothing written can land outside it. Entry
 * names are first reduced to path components, or refused. Folders are opened one level at a time,
 * each through the descriptor of the one above, with links never followed. Regular files are then
 * copied in chunks, under an overall byte limit. Symbolic links from the archive are held back
 * until every file is written; their targets are checked as text, and only then are the links
 * created.
 */
#include "staticdata/ZipExtractor.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zip.h>

#include "common/CancelToken.h"

namespace staticdata {

namespace {

// Link targets are short paths; anything longer is not a link we would create.
constexpr std::uint64_t MaxLinkTargetBytes = 4096;

// Owns one POSIX descriptor, -1 meaning none, and closes it when destroyed, so every early throw
// releases the folders and files opened so far.
class FileDescriptor final
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(FileDescriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        // Swapping gives the descriptor held before to the moved-from object, whose destructor
        // then closes it.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }
    // close() can report a failed write on some file systems, so it is checked.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        // True when there was nothing to close or the close succeeded; the member is reset first,
        // so the destructor never closes the same number again.
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

struct ArchiveCloser
{
    // zip_discard closes the archive without writing anything back, which suits an archive opened
    // read-only.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct EntryCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString displayName(std::string_view name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Opens (creating when asked) each directory below `root` in turn. A component that
// is a link fails with ELOOP or ENOTDIR instead of being followed.
FileDescriptor openDirectoryChain(int root, const std::vector<std::string> &components, std::size_t count, bool create,
                                  const QString &entry)
{
    // The root is duplicated so the caller gets a descriptor it owns while the root itself stays
    // open for the next entry. With a count of 0 this duplicate is the result.
    FileDescriptor current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (!current.valid())
        throw ZipExtractionError(QStringLiteral("the target folder cannot be used (%1)").arg(systemText(errno)), entry);
    // Only the first `count` components are walked. For {"a","b","f.txt"} with count 2 this opens
    // "a", then "a/b", and leaves the file name to the caller.
    for (std::size_t i = 0; i < count; ++i) {
        const char *name = components[i].c_str();
        // An existing folder is not an error here; the following openat with O_DIRECTORY |
        // O_NOFOLLOW is what checks that the name is a real folder and not a link.
        if (create && ::mkdirat(current.get(), name, 0755) != 0 && errno != EEXIST)
            throw ZipExtractionError(QStringLiteral("a folder cannot be created (%1)").arg(systemText(errno)), entry);
        FileDescriptor next(::openat(current.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            const int openError = errno;
            if (openError == ELOOP || openError == ENOTDIR) {
                // Either error can stand for a link or for a plain file; only a look at
                // the entry itself tells which.
                struct stat status {};
                if (::fstatat(current.get(), name, &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(status.st_mode))
                    throw ZipExtractionError(QStringLiteral("a file stands where a folder must be"), entry);
                throw ZipExtractionError(QStringLiteral("an entry would be written through a link"), entry);
            }
            throw ZipExtractionError(QStringLiteral("a folder cannot be opened (%1)").arg(systemText(openError)), entry);
        }
        // The move assignment hands the previous level's descriptor to `next`, which closes it at
        // the end of the iteration, so only one folder per level stays open.
        current = std::move(next);
    }
    return current;
}

QString libzipText(zip_t *archive)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

QString entryReadText(zip_file_t *file)
{
    zip_error_t *error = zip_file_get_error(file);
    // A CRC mismatch gets its own wording because it means the stored data is damaged, not that
    // the entry cannot be reached.
    if (zip_error_code_zip(error) == ZIP_ER_CRC)
        return QStringLiteral("an entry failed its CRC check");
    return QStringLiteral("an entry cannot be read (%1)").arg(QString::fromUtf8(zip_error_strerror(error)));
}

// A link read from the archive but not yet created. It keeps its display name so a later refusal
// still names the entry.
struct PendingLink
{
    std::vector<std::string> components;
    std::string target;
    QString entry;
};

} // namespace

ZipExtractionError::ZipExtractionError(QString reason, QString entryName)
    : std::runtime_error((QStringLiteral("ZipExtractionError(entry=\"%1\"): %2").arg(entryName, reason)).toStdString())
    , m_reason(std::move(reason))
    , m_entryName(std::move(entryName))
{
}

QString ZipExtractionError::userText() const
{
    return QStringLiteral("The static-data archive could not be extracted: %1.").arg(m_reason);
}

QString ZipExtractionError::diagnosticText() const
{
    return QString::fromStdString(what());
}

std::optional<std::vector<std::string>> safeEntryComponents(std::string_view name)
{
    // Refused outright: an empty name, a leading slash, any backslash or an embedded NUL.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos
        || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    const auto isAsciiLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // A drive prefix such as "C:" is refused even though it contains no slash.
    if (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':')
        return std::nullopt;
    std::vector<std::string> components;
    std::size_t start = 0;
    // Using <= lets the last part be read; a trailing slash, as in "a/", yields a final empty
    // part, which is dropped, giving {"a"}.
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, slash - start);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            components.emplace_back(part);
        // Once the last part is consumed, slash equals the size, so start passes the size and the
        // loop ends.
        start = slash + 1;
    }
    return components;
}

namespace {

// The components of a link target other than empty ones and ".".
std::vector<std::string_view> targetParts(std::string_view target)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= target.size()) {
        const std::size_t slash = std::min(target.find('/', start), target.size());
        const std::string_view part = target.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = slash + 1;
    }
    return parts;
}

} // namespace

bool symlinkTargetPassesThroughLink(const std::vector<std::string> &linkComponents, std::string_view target,
                                    const std::set<std::vector<std::string>> &links)
{
    // Walked as text from the link's own folder, whose components are real folders
    // (they are opened without following links). A step through another link would
    // make every later ".." leave from that link's target instead.
    std::vector<std::string> path(linkComponents.begin(), linkComponents.empty() ? linkComponents.end()
                                                                                  : linkComponents.end() - 1);
    const auto parts = targetParts(target);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == "..") {
            if (path.empty())
                return true; // leaves the folder: never a target to follow
            path.pop_back();
            continue;
        }
        // Example: a link at "d/x" with target "../y/z" while "y" is also a link. The path goes
        // from {"d"} to {} and then to {"y"}; "z" comes after it, so the target passes through "y"
        // and is refused.
        path.emplace_back(parts[i]);
        // The last component may name a link: it resolves inside by its own check.
        if (i + 1 < parts.size() && links.contains(path))
            return true;
    }
    return false;
}

bool symlinkTargetStaysInside(const std::vector<std::string> &linkComponents, std::string_view target)
{
    if (target.empty() || target.front() == '/' || target.find('\\') != std::string_view::npos
        || target.find('\0') != std::string_view::npos)
        return false;
    // The link resolves relative to its own folder: start at that folder's depth.
    std::ptrdiff_t depth = linkComponents.empty() ? 0 : static_cast<std::ptrdiff_t>(linkComponents.size()) - 1;
    for (const std::string_view part : targetParts(target)) {
        if (part != "..")
            ++depth;
        else if (--depth < 0)
            return false;
    }
    return true;
}

void extractZipArchive(const QString &zipPath, const QString &targetDir, const ZipExtractionLimits &limits,
                       const common::CancelToken *cancel)
{
    // A null token means the extraction cannot be cancelled.
    const auto stopIfCancelled = [cancel] {
        if (cancel)
            cancel->throwIfCancelled();
    };
    int openError = 0;
    const QByteArray zipFile = zipPath.toLocal8Bit();
    // ZIP_CHECKCONS asks libzip to check the archive's consistency when opening it, so a malformed
    // directory fails here and not partway through extraction.
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(zipFile.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive) {
        zip_error_t error;
        // Opening failed before any archive handle existed, so the integer error code is wrapped
        // in a temporary zip_error_t just to get its text.
        zip_error_init_with_code(&error, openError);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw ZipExtractionError(QStringLiteral("it is not a readable ZIP archive (%1)").arg(text));
    }

    const zip_int64_t entryCount = zip_get_num_entries(archive.get(), 0);
    if (entryCount < 0)
        throw ZipExtractionError(QStringLiteral("its entries cannot be listed (%1)").arg(libzipText(archive.get())));
    // The entry count is checked before anything is written, so an oversized archive leaves the
    // folder untouched.
    if (entryCount > limits.maxEntries)
        throw ZipExtractionError(QStringLiteral("it has more than %1 entries").arg(limits.maxEntries));

    const QByteArray target = targetDir.toLocal8Bit();
    const FileDescriptor root(::open(target.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid())
        throw ZipExtractionError(QStringLiteral("the target folder cannot be opened (%1)").arg(systemText(errno)));

    std::vector<char> buffer(ZipCopyChunkBytes);
    std::uint64_t totalBytes = 0;
    std::vector<PendingLink> links;

    for (zip_int64_t index = 0; index < entryCount; ++index) {
        stopIfCancelled();
        const auto entryIndex = static_cast<zip_uint64_t>(index);
        // The raw name bytes are used, without any encoding conversion, so the checks see exactly
        // what will become the path.
        const char *rawName = zip_get_name(archive.get(), entryIndex, ZIP_FL_ENC_RAW);
        if (!rawName)
            throw ZipExtractionError(QStringLiteral("an entry has no name (%1)").arg(libzipText(archive.get())));
        const std::string_view name(rawName);
        const QString entry = displayName(name);
        const auto components = safeEntryComponents(name);
        if (!components)
            throw ZipExtractionError(QStringLiteral("an entry has an unsafe name"), entry);

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), entryIndex, 0, &system, &attributes) != 0)
            throw ZipExtractionError(QStringLiteral("an entry cannot be read (%1)").arg(libzipText(archive.get())), entry);
        // Unix archivers keep st_mode in the high 16 bits of the external attributes. For any
        // other host system the mode stays 0, so the entry counts as neither a link nor a folder
        // by mode.
        const mode_t mode = system == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
        const bool isLink = S_ISLNK(mode);
        // A trailing slash marks a folder even when the entry carries no Unix mode.
        const bool isDirectory = !isLink && (name.back() == '/' || S_ISDIR(mode));

        if (isDirectory) {
            openDirectoryChain(root.get(), *components, components->size(), true, entry);
            continue;
        }
        // A file or link name made only of "." and empty components, such as "./", has nothing
        // left to create.
        if (components->empty())
            throw ZipExtractionError(QStringLiteral("an entry has an unsafe name"), entry);

        std::unique_ptr<zip_file_t, EntryCloser> source(zip_fopen_index(archive.get(), entryIndex, 0));
        if (!source)
            throw ZipExtractionError(QStringLiteral("an entry cannot be opened (%1)").arg(libzipText(archive.get())), entry);

        if (isLink) {
            std::string linkTarget;
            for (;;) {
                // A link's content is its target path, so it is read whole into memory, capped at
                // MaxLinkTargetBytes. These bytes are not added to totalBytes.
                const zip_int64_t n = zip_fread(source.get(), buffer.data(), buffer.size());
                if (n < 0)
                    throw ZipExtractionError(entryReadText(source.get()), entry);
                if (n == 0)
                    break;
                linkTarget.append(buffer.data(), static_cast<std::size_t>(n));
                if (linkTarget.size() > MaxLinkTargetBytes)
                    throw ZipExtractionError(QStringLiteral("a link target is too long"), entry);
            }
            if (!symlinkTargetStaysInside(*components, linkTarget))
                throw ZipExtractionError(QStringLiteral("a symbolic link points outside the folder"), entry);
            links.push_back({*components, std::move(linkTarget), entry});
            continue;
        }

        // The parent chain is created as needed; the O_NOFOLLOW on the file itself below refuses a
        // link that stands in the file's place.
        const FileDescriptor parent = openDirectoryChain(root.get(), *components, components->size() - 1, true, entry);
        FileDescriptor output(::openat(parent.get(), components->back().c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!output.valid()) {
            if (errno == ELOOP)
                throw ZipExtractionError(QStringLiteral("an entry would be written through a link"), entry);
            throw ZipExtractionError(QStringLiteral("a file cannot be created (%1)").arg(systemText(errno)), entry);
        }
        for (;;) {
            stopIfCancelled();
            const zip_int64_t n = zip_fread(source.get(), buffer.data(), buffer.size());
            if (n < 0)
                throw ZipExtractionError(entryReadText(source.get()), entry);
            if (n == 0)
                break;
            // The limit counts bytes actually decompressed, so an entry whose header understates
            // its size is still stopped once the total passes maxTotalBytes.
            totalBytes += static_cast<std::uint64_t>(n);
            if (totalBytes > limits.maxTotalBytes)
                throw ZipExtractionError(QStringLiteral("its contents exceed the size limit"), entry);
            const char *data = buffer.data();
            auto left = static_cast<std::size_t>(n);
            // write() may accept only part of the buffer, so the loop keeps going until the whole
            // chunk is written. An interrupted call is retried, and a return of 0 is treated as a
            // failure so the loop cannot spin.
            while (left > 0) {
                const ssize_t written = ::write(output.get(), data, left);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    throw ZipExtractionError(QStringLiteral("a file cannot be written (%1)").arg(systemText(errno)), entry);
                data += written;
                left -= static_cast<std::size_t>(written);
            }
        }
        // A file counts as written only once close succeeds.
        if (!output.close())
            throw ZipExtractionError(QStringLiteral("a file cannot be written (%1)").arg(systemText(errno)), entry);
    }

    // Links come last, so no regular file of this archive can be written through one.
    stopIfCancelled();
    // Every link path is gathered before any target is judged, so a link can be refused for
    // passing through one that comes later in the archive.
    std::set<std::vector<std::string>> linkPaths;
    for (const PendingLink &link : links)
        linkPaths.insert(link.components);
    for (const PendingLink &link : links) {
        if (symlinkTargetPassesThroughLink(link.components, link.target, linkPaths))
            throw ZipExtractionError(QStringLiteral("a symbolic link points through another link"), link.entry);
    }
    // Links are created only after all of them have passed, so a refusal leaves no link of this
    // archive behind. symlinkat fails when the name already exists.
    for (const PendingLink &link : links) {
        const FileDescriptor parent =
            openDirectoryChain(root.get(), link.components, link.components.size() - 1, true, link.entry);
        if (::symlinkat(link.target.c_str(), parent.get(), link.components.back().c_str()) != 0)
            throw ZipExtractionError(QStringLiteral("a link cannot be created (%1)").arg(systemText(errno)), link.entry);
    }
}

} // namespace staticdata
