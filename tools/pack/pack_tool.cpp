/*
 * Packs a folder into one package file or unpacks a package into a folder, with the kind of
 * package taken from the file extension. RunPackTool checks the command line, picks the Format and
 * calls Pack or Unpack, which share one error list. Failures that concern a single element are
 * logged there and the work goes on, while exceptions that stop the whole job are caught in
 * RunPackTool and logged in the same list. The list is printed to the error stream once the work
 * has ended, after any summary line.
 */
#include "pack/pack_tool.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "core/common/status_log.h"
#include "core/shell/versions.h"
#include "layoutfiles/component_pack.h"
#include "layoutfiles/install_pack.h"
#include "layoutfiles/package.h"
#include "layoutfiles/package_files.h"
#include "layoutfiles/sound_pack.h"
#include "platform/message_box.h"

namespace orvex::tools {

namespace fs = std::filesystem;
namespace lf = orvex::layoutfiles;

namespace {

enum class Format { Layout, Component, Sound, Install };

// Looks at the last extension only and ignores case, so "a.b.OXD" gives Layout. A file named just
// ".oxd" has no extension for std::filesystem and gives nullopt, which RunPackTool treats as
// misuse.
std::optional<Format> FormatOf(const fs::path& path) {
    std::string ext = path.extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".oxd") return Format::Layout;
    if (ext == ".cpf") return Format::Component;
    if (ext == ".spf") return Format::Sound;
    if (ext == ".oxi") return Format::Install;
    return std::nullopt;
}

// The error list's only box is the out-of-memory one; on the shell it is a
// line on stderr.
class StreamMessageBoxes final : public platform::MessageBoxes {
  public:
    explicit StreamMessageBoxes(std::ostream& err) : err_(err) {}
    // Buttons, title and icon are dropped, and OK is returned at once because nobody is there to
    // answer.
    platform::MsgBoxResult Show(std::string_view text, platform::MsgBoxButtons, std::string_view,
                                platform::MsgBoxIcon) override {
        err_ << "orvex-pack: " << text << '\n';
        return platform::MsgBoxResult::OK;
    }

  private:
    // Held by reference, so the stream must outlive this object.
    std::ostream& err_;
};

// Collects the files found in dir in rising id order. A missing file is skipped but the ids keep
// their gaps: with files for ids 0 and 3 alone, the result has two elements, numbered 0 and 3. The
// caller must therefore use the id and not the position in the vector.
std::vector<lf::PackElement> ReadElements(const fs::path& dir, int32_t count,
                                          const std::function<std::string(int32_t)>& nameOf) {
    std::vector<lf::PackElement> elements;
    for (int32_t id = 0; id < count; ++id) {
        if (const auto path = lf::FindPackableElementFile(dir, nameOf(id))) {
            elements.push_back({id, lf::ReadWholeFile(*path, lf::kMaxElementSize)});
        }
    }
    return elements;
}

// A pack that holds no element reads back as damaged, so none is made.
void RequireSomeElement(const std::vector<lf::PackElement>& elements, const fs::path& dir) {
    if (elements.empty()) {
        throw core::OrvexError(core::ErrorNumber::FileNotFound,
                               "Not packed: the folder holds none of the pack's files\n" +
                                   dir.string());
    }
}

int Pack(const fs::path& dir, const fs::path& outFile, Format format, core::ErrorList& errors,
         std::ostream& out) {
    std::error_code ec;
    // With the error_code overload a missing or unreadable path yields false instead of a
    // filesystem exception, so the user gets the PathNotFound error below.
    if (!fs::is_directory(dir, ec)) {
        throw core::OrvexError(core::ErrorNumber::PathNotFound, "Path not found: " + dir.string());
    }
    std::vector<lf::PackElement> elements;
    switch (format) {
        case Format::Layout: {
            lf::LayoutPackage package(errors);
            // A false result ends the run with status 1 without an exception; errors was handed to
            // the package for its messages.
            if (!package.SaveOxdFile(dir, outFile)) return 1;
            // The file just written is read back, so the count reported is what the package really
            // holds. This format leaves the elements vector empty, which is why it prints its own
            // summary and returns before the shared one.
            lf::LayoutPackageReader reader(lf::ReadWholeFile(outFile, lf::kMaxPackFileSize));
            int32_t present = 0;
            for (int32_t id = 0; id < lf::kLayoutElementCount; ++id) {
                if (reader.Entry(id).PresentFlag != 0) ++present;
            }
            out << "packed " << present << " elements into " << outFile.string() << '\n';
            return 0;
        }
        case Format::Component:
            elements = ReadElements(dir, lf::kComponentElementCount, lf::ComponentElementName);
            RequireSomeElement(elements, dir);
            // The pack is encoded in full before the write starts, so an exception from the
            // encoder leaves outFile untouched. The sound and install cases work the same way.
            lf::WriteFileAtomically(
                outFile, lf::EncodeComponentPack(lf::RequiredComponentPackVersion, elements));
            break;
        case Format::Sound:
            elements = ReadElements(dir, lf::kSoundElementCount, lf::SoundElementName);
            RequireSomeElement(elements, dir);
            lf::WriteFileAtomically(outFile,
                                    lf::EncodeSoundPack(lf::RequiredSoundPackVersion, elements));
            break;
        case Format::Install:
            elements = ReadElements(dir, lf::kInstallPackEntryCount, lf::InstallPackFileName);
            RequireSomeElement(elements, dir);
            lf::WriteFileAtomically(outFile, lf::EncodeInstallPack(elements));
            break;
    }
    out << "packed " << elements.size() << " elements into " << outFile.string() << '\n';
    return 0;
}

// Makes the output folder when the first file is about to be written, so a
// refused package leaves no empty folder behind.
class OutputFolder {
  public:
    explicit OutputFolder(fs::path dir) : dir_(std::move(dir)) {}
    const fs::path& Made() {
        if (!made_) fs::create_directories(dir_);
        // Set after the folder is made: if create_directories throws, the flag stays false and the
        // next element tries again.
        made_ = true;
        return dir_;
    }

  private:
    fs::path dir_;
    bool made_ = false;
};

int Unpack(const fs::path& inFile, const fs::path& dir, Format format, core::ErrorList& errors,
           std::ostream& out) {
    lf::RequireRegularFile(inFile);
    // Each reader refuses a bad or oversized package as it is made, before
    // anything is written; the file goes on a line of its own after why.
    const auto open = [&inFile]<class Reader>(std::in_place_type_t<Reader>) {
        // Read outside the try block, so an error from reading the file passes on as it is; only
        // errors from building the reader get the file name added.
        std::vector<uint8_t> stored = lf::ReadWholeFile(inFile, lf::kMaxPackFileSize);
        try {
            return Reader(std::move(stored));
        } catch (const core::OrvexError& e) {
            throw core::OrvexError(e.Number(), std::string(e.what()) + "\n" + inFile.string());
        }
    };
    OutputFolder folder(dir);
    int32_t written = 0;
    int32_t version = 0;
    // Shared by the layout and component formats. Reading and writing of an element sit in the
    // same try block, so a damaged or unwritable element costs only itself and the loop goes on.
    // An id for which read gives nothing is passed over without an error and is not counted.
    const auto writeEach = [&](int32_t count, auto&& read, auto&& nameOf) {
        for (int32_t id = 0; id < count; ++id) {
            try {
                if (const auto data = read(id)) {
                    lf::WriteElementFile(folder.Made(), nameOf(id), *data);
                    ++written;
                }
            } catch (...) {
                errors.LogCurrentException("unpack");
            }
        }
    };
    switch (format) {
        case Format::Layout: {
            const auto reader = open(std::in_place_type<lf::LayoutPackageReader>);
            version = reader.Version();
            writeEach(
                lf::kLayoutElementCount, [&](int32_t id) { return reader.ReadElement(id); },
                lf::PackageElementName);
            break;
        }
        case Format::Component: {
            const auto reader = open(std::in_place_type<lf::ComponentPackReader>);
            version = reader.Version();
            writeEach(
                lf::kComponentElementCount, [&](int32_t id) { return reader.ReadElement(id); },
                lf::ComponentElementName);
            break;
        }
        case Format::Sound: {
            auto reader = open(std::in_place_type<lf::SoundPackReader>);
            version = reader.Version();
            // Next moves the reader forward, so this reader is not const, and the loop ends at the
            // first empty result.
            while (auto entry = reader.Next()) {
                try {
                    // An entry can arrive with an error text instead of usable data. Throwing it
                    // here sends it through the same catch block as a failed write, so it is
                    // logged and the next entry is tried.
                    if (!entry->error.empty()) {
                        throw core::OrvexError(core::ErrorNumber::InputPastEnd, entry->error);
                    }
                    lf::WriteElementFile(folder.Made(), lf::SoundElementName(entry->id),
                                         entry->data);
                    ++written;
                } catch (...) {
                    errors.LogCurrentException("unpack");
                }
            }
            break;
        }
        case Format::Install: {
            // The whole pack is read through before any file is written, so a
            // bad pack leaves the folder as it was; one entry at a time is held.
            const auto reader = open(std::in_place_type<lf::InstallPackReader>);
            // The empty callback makes this a checking pass: an exception from ForEach leaves
            // before the second pass has made the folder.
            reader.ForEach([](int32_t, std::span<const uint8_t>) {});
            // There is no try block here, so a failed write ends the unpacking and is logged by
            // RunPackTool, unlike the other formats, which go on with the next element.
            reader.ForEach([&](int32_t entry, std::span<const uint8_t> data) {
                lf::WriteElementFile(folder.Made(), lf::InstallPackFileName(entry), data);
                ++written;
            });
            break;
        }
    }
    // A package of which nothing could be unpacked gets only its errors; one
    // that holds no element at all is damaged (every pack made holds some).
    if (written == 0 && !errors.Lines().empty()) return 1;
    if (written == 0) {
        throw core::OrvexError(core::ErrorNumber::InputPastEnd,
                               "Not unpacked: the file holds no element\n" + inFile.string());
    }
    folder.Made();
    // An install pack carries no version of its own.
    out << "unpacked " << written << " elements";
    if (format != Format::Install) out << " (version " << version << ")";
    out << " into " << dir.string() << '\n';
    // A partial result still prints its summary but returns 1: with nine elements written and one
    // failed, the user sees "unpacked 9 elements" and a failing status.
    return errors.Lines().empty() ? 0 : 1;
}

constexpr std::string_view kUsage =
    "usage: orvex-pack pack DIR OUT.oxd|.cpf|.spf|.oxi\n"
    "       orvex-pack unpack PACKAGE.oxd|.cpf|.spf|.oxi DIR\n"
    "       orvex-pack --help | --version\n";

}  // namespace

int RunPackTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << kUsage
            << "\n"
               "Makes and unpacks Orvex's packages: a layout package (.oxd), the component\n"
               "pack (.cpf), the sound pack (.spf) or an install pack (.oxi), the kind taken\n"
               "from the package's extension.\n"
               "\n"
               "  pack DIR OUT       packs the files of the folder DIR into OUT\n"
               "  unpack FILE DIR    unpacks the package FILE into the folder DIR\n"
               "  -h, --help         print this help and exit\n"
               "  --version          print the version and exit\n"
               "\n"
               "Exit status: 0 done, 1 a bad package or a file that failed, 2 misuse.\n";
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        out << "orvex-pack " << shell::VersionText(shell::EmulatorVersion) << "\n";
        return 0;
    }
    // The size is tested first, so args[0] is never read from an empty command line.
    const bool packing = args.size() == 3 && args[0] == "pack";
    const bool unpacking = args.size() == 3 && args[0] == "unpack";
    // The package is the last argument when packing and the middle one when unpacking. An unknown
    // command, a wrong argument count and an unknown extension all end as nullopt and so as usage
    // with status 2.
    const std::optional<Format> format = packing     ? FormatOf(args[2])
                                         : unpacking ? FormatOf(args[1])
                                                     : std::nullopt;
    if (!format) {
        err << kUsage;
        return 2;
    }
    // Declared before errors, which is given a reference to it, so that it is destroyed after the
    // list.
    StreamMessageBoxes boxes(err);
    const std::string layoutName = "orvex-pack";
    core::ErrorList errors(layoutName, boxes);
    int status = 1;
    try {
        status = packing ? Pack(args[1], args[2], *format, errors, out)
                         : Unpack(args[1], args[2], *format, errors, out);
    } catch (...) {
        // The command word, "pack" or "unpack", labels the logged failure.
        errors.LogCurrentException(args[0]);
        status = 1;
    }
    for (const std::string& line : errors.Lines()) err << line << '\n';
    return status;
}

}  // namespace orvex::tools
