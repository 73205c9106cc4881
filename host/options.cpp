/*
 * Turns the command line into a HostOptions, or into one sentence that says why it can't.
 * ParseOptions walks the arguments once, checks each value as it is met, and leaves the checks
 * that involve several options until the walk is over, because options may come in any order.
 * Options it does not know itself are offered to the conversion module, which also supplies its
 * part of the help text and its own cross-checks. Failures are worded without the program name or
 * closing punctuation, since UsageErrorText adds both.
 */
#include "options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace {
// The position is the export type number less one, so the order matters and a new name may not be
// put in between. The loop bound in ExportTypeOf must follow the length of this list.
const char* const kTypes[] = {"avi", "flv", "swf", "wmv", "mpeg", "dvd", "gif"};

// A whole decimal number from lo to hi and nothing else: no spaces, no "+", no trailing text.
bool parseInt(const std::string& s, long lo, long hi, int* out) {
    // Counts a leading minus as 1, so that a lone "-" is refused below like an empty string.
    const size_t digits = !s.empty() && s[0] == '-' ? 1 : 0;
    // The length cap comes before the conversion: 12 characters hold any int with its sign.
    if (s.size() == digits || s.size() > 12) return false;
    for (size_t i = digits; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    // strtol reports overflow through errno alone and does not reset it on success, so an old
    // value would look like a failure here. lo and hi must lie within int, because the checked
    // value is narrowed to one; out is written only on success.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    *out = int(v);
    return true;
}
} // namespace

// "avi" gives 1 and "gif" gives 7, which leaves 0 free to mean no such type. The comparison is
// exact, so "AVI" gives 0.
int ExportTypeOf(const std::string& name) {
    for (int i = 0; i < 7; ++i)
        if (name == kTypes[i]) return i + 1;
    return 0;
}

// The defaults are written out here as text and set separately in HostOptions, so a change to one
// needs the same change in the other.
std::string UsageText() {
    std::ostringstream o;
    o << "usage: orvantis-export -o FILE [options]\n"
         "Exports a source (a built-in moving pattern and tone, or the files given) through the\n"
         "Orvantis library.\n\n"
         "  --type TYPE            avi|flv|swf|wmv|mpeg|dvd|gif (default flv)\n"
         "  -o, --output FILE      the file to write (required)\n"
         "  --size WxH             frame size (default 320x240)\n"
         "  --fps N                frames per second (default 25)\n"
         "  --duration SECONDS     length of the built-in source (default 10)\n"
         "  --video FILE.y4m       video from a YUV4MPEG2 file (size and rate from the file)\n"
         "  --audio FILE.wav       audio from a WAV file (16-bit stereo 44100 Hz)\n"
         "  --no-audio             export without sound\n"
         "  --quality 0-100        video quality (default 75)\n"
         "  --keyframe N           key-frame interval (default 25)\n"
         "  --audio-ratio N        MP3 compression ratio setting (default 11)\n"
         "  --audio-quality 0-9    MP3 encoder quality (default 5)\n"
         "  --background RRGGBB    SWF background colour (default FFFFFF)\n"
         "  --compress             write a compressed SWF\n"
         "  --video-codec NAME     AVI video compressor (default \"XviD MPEG-4 Codec\")\n"
         "  --audio-codec NAME     AVI audio compressor (default \"MPEG Layer-3\")\n"
         "  --profile NAME         WMV profile file (default wmv-any-size.prx: the frame size)\n";
    // The conversion module describes its own options; they land between --profile and --log.
    o << ConversionUsageText();
    o << "  --log FILE             append the library's log to FILE\n"
         "  --progress             show the status line even when standard error is no terminal\n"
         "  -h, --help             this text\n";
    return o.str();
}

std::string UsageErrorText(const std::string& error) {
    return "orvantis-export: " + error + "; see --help\n";
}

// error must not be null. argc must be at least 1, because the first argument is skipped as the
// program name.
std::optional<HostOptions> ParseOptions(int argc, char** argv, std::string* error) {
    HostOptions o;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Lets a branch set the message and leave in one statement.
    auto fail = [&](const std::string& why) -> std::optional<HostOptions> {
        *error = why;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i], value;
        size_t eq = a.find('=');
        // Only long options take the "--name=value" form; "-o=x" stays whole and ends up as an
        // unknown option. The split is at the first "=", so "--output=a=b" gives the value "a=b".
        bool inlineValue = a.rfind("--", 0) == 0 && eq != std::string::npos;
        if (inlineValue) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
        }
        // Takes the value after "=" if there was one, else the following argument, moving i past
        // it so that the loop does not read it as an option. What that argument begins with does
        // not matter, which is what lets "--keyframe -1" work.
        auto next = [&](std::string* v) {
            if (inlineValue) {
                *v = value;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            *v = args[++i];
            return true;
        };
        // Sets the message itself, so the branches below just return nothing when it gives false.
        auto needs = [&](std::string* v) {
            if (!next(v)) {
                *error = "option " + a + " needs a value";
                return false;
            }
            return true;
        };
        std::string v;
        // Without this check "--compress=no" would turn compression on, because the flag branches
        // never look at the value.
        static const char* const kFlags[] = {"--help", "--no-audio", "--compress", "--progress"};
        for (const char* flag : kFlags)
            if (inlineValue && a == flag) return fail("option " + a + " takes no value");
        if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a == "--type") {
            if (!needs(&v)) return std::nullopt;
            if (!ExportTypeOf(v)) return fail("unknown export type '" + v + "'");
            o.type = v;
        } else if (a == "-o" || a == "--output") {
            if (!needs(&v)) return std::nullopt;
            o.output = v;
        } else if (a == "--size") {
            if (!needs(&v)) return std::nullopt;
            // "640x480" splits into 640 and 480. In "640x480x2" the second part is "480x2", which
            // parseInt refuses.
            size_t x = v.find('x');
            if (x == std::string::npos || !parseInt(v.substr(0, x), 1, 8192, &o.width) ||
                !parseInt(v.substr(x + 1), 1, 8192, &o.height))
                return fail("bad --size '" + v + "' (expected WxH, e.g. 320x240)");
        } else if (a == "--fps") {
            if (!needs(&v)) return std::nullopt;
            if (!parseInt(v, 1, 1000, &o.fps)) return fail("bad --fps '" + v + "' (1 to 1000)");
        } else if (a == "--duration") {
            if (!needs(&v)) return std::nullopt;
            // Decimal seconds only: no spaces, signs, exponents, hexadecimal, "inf" or "nan".
            bool decimal = !v.empty() && v.size() <= 32 &&
                           v.find_first_not_of("0123456789.") == std::string::npos &&
                           v.find('.') == v.rfind('.') && v.find_first_of("0123456789") != std::string::npos;
            // end stays null when the text is not decimal, so the test below must ask for decimal
            // before it looks at *end. The negated comparison refuses zero.
            char* end = nullptr;
            o.duration = decimal ? std::strtod(v.c_str(), &end) : 0;
            if (!decimal || *end || !(o.duration > 0) || o.duration > 86400)
                return fail("bad --duration '" + v + "' (seconds, above 0)");
        } else if (a == "--video") {
            if (!needs(&v)) return std::nullopt;
            o.videoFile = v;
        } else if (a == "--audio") {
            if (!needs(&v)) return std::nullopt;
            o.audioFile = v;
        } else if (a == "--no-audio") {
            o.noAudio = true;
        } else if (a == "--quality") {
            if (!needs(&v)) return std::nullopt;
            if (!parseInt(v, 0, 100, &o.quality)) return fail("bad --quality '" + v + "' (0 to 100)");
        } else if (a == "--keyframe") {
            if (!needs(&v)) return std::nullopt;
            if (!parseInt(v, -1000000, 1000000, &o.keyframe)) return fail("bad --keyframe '" + v + "'");
        } else if (a == "--audio-ratio") {
            if (!needs(&v)) return std::nullopt;
            if (!parseInt(v, 0, 1000, &o.audioRatio)) return fail("bad --audio-ratio '" + v + "'");
        } else if (a == "--audio-quality") {
            if (!needs(&v)) return std::nullopt;
            if (!parseInt(v, 0, 9, &o.audioQuality)) return fail("bad --audio-quality '" + v + "' (0 to 9)");
        } else if (a == "--background") {
            if (!needs(&v)) return std::nullopt;
            // Six hexadecimal digits and nothing else: no sign, no "0x", no spaces.
            bool hex = v.size() == 6;
            // isxdigit is undefined for negative values, hence the cast for bytes above 127.
            for (char ch : v)
                hex = hex && std::isxdigit(static_cast<unsigned char>(ch));
            if (!hex) return fail("bad --background '" + v + "' (expected RRGGBB)");
            // The digits are already checked, so strtoul needs no end pointer. "FF8000" becomes
            // 0xFF8000, with red in the high byte.
            o.background = uint32_t(std::strtoul(v.c_str(), nullptr, 16));
        } else if (a == "--compress") {
            o.compress = true;
        } else if (a == "--video-codec") {
            if (!needs(&v)) return std::nullopt;
            o.videoCodec = v;
        } else if (a == "--audio-codec") {
            if (!needs(&v)) return std::nullopt;
            o.audioCodec = v;
        } else if (a == "--progress") {
            o.progress = true;
        } else if (a == "--profile") {
            if (!needs(&v)) return std::nullopt;
            // A file of the profile folder, never a way out of it.
            if (v.empty() || v == "." || v == ".." || v.find_first_of("/\\") != std::string::npos)
                return fail("bad --profile '" + v +
                            "' (a file name of the WMV profile folder: no '/' or '\\', not '.' or '..')");
            o.profile = v;
        } else if (a == "--log") {
            if (!needs(&v)) return std::nullopt;
            // Zero means the option is not one of the conversion module's, a negative result that
            // it was but failed, and a positive one that it was taken. needs is handed over so
            // that the module can fetch a value by the same rules.
            o.logFile = v;
        } else if (int r = ParseConversionOption(a, needs, &o.conversion, error)) {
            if (r < 0) return std::nullopt;
        } else {
            return fail("unknown option '" + a + "'");
        }
    }
    // Help goes before the cross-checks, so "--help" alone succeeds without an output file. The
    // walk has still covered every argument, so a bad option beside it fails.
    if (o.help) return o;
    // "--output=" leaves the name empty and is caught here too. A dvd export passes without one.
    if (o.output.empty() && o.type != "dvd") return fail("no output file: give -o FILE");
    if (std::string why = ConversionOptionsError(o.type, o.output, o.conversion); !why.empty())
        return fail(why);
    if (o.noAudio && !o.audioFile.empty()) return fail("--no-audio and --audio exclude each other");
    return o;
}
