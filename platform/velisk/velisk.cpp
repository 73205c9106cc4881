/*
 * Creates log objects that write lines to a file or standard error and pass entries on to an
 * attached host log. The environment is read at creation, so later changes do not affect an
 * existing object. Creation offers the object as the platform's log, and Release withdraws it
 * before freeing it.
 */
#include "velisk/velisk.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "lifecycle/lifecycle.h"
#include "mfc/cstring.h"
#include "velisk/platform_log.h"

namespace {
class VeliskLog final : public ILog {
  public:
    explicit VeliskLog(const char* name) : m_name(name ? name : "") {
        const char* path = std::getenv("ORVANTIS_LOG");
        m_quiet = !path || !*path;
        if (!m_quiet && std::strcmp(path, "-") != 0) m_file = std::fopen(path, "a");
    }
    void Release() override {
        Platform_NotifyLifecycle("ILog::Release");
        // This comes first because it waits for the lock held during a platform write; afterwards
        // no platform entry can reach the closed file.
        Platform_DropLog(this);
        if (m_file) std::fclose(m_file);
        delete this;
    }
    LONG AttachExternalLog(void* pExternal) override {
        // The cast from void* does not adjust the address, so the caller must pass a pointer that
        // was converted from an ILog*.
        m_external.store(static_cast<ILog*>(pExternal));
        return S_OK;
    }
    void Write(int level, const char* text, const char* file, int line) override {
        // Loaded once, so the test and the call below see the same log even if another thread
        // detaches it meanwhile.
        ILog* ext = m_external.load();
        if (!ext || !m_quiet) emit(level, text ? text : "", file, line);
        if (ext) ext->Write(level, text, file, line);
    }
    void WriteW(int level, const wchar_t* text, const char* file, int line) override {
        ILog* ext = m_external.load();
        if (!ext || !m_quiet) emit(level, CStringW(text).ToUtf8(), file, line);
        if (ext) ext->WriteW(level, text, file, line);
    }

  private:
    void emit(int level, const std::string& text, const char* file, int line) {
        if (m_quiet && level < 2) return;
        // Keeps lines from different threads whole and in sequence; the external log is called
        // outside this lock.
        std::lock_guard<std::mutex> g(m_lock);
        FILE* out = m_file ? m_file : stderr;
        std::fprintf(out, "%s %d %s (%s:%d)\n", m_name.c_str(), level, text.c_str(), file ? file : "", line);
        std::fflush(out);
    }
    std::string m_name;
    FILE* m_file = nullptr;
    // No setting: errors only, to standard error, and nothing there once the host has
    // attached its own log, which then receives every entry.
    bool m_quiet = false;
    std::mutex m_lock;
    std::atomic<ILog*> m_external{nullptr};
};
} // namespace

ILog* Velisk_Create(const char* name, int, int, int, HRESULT* phr) {
    Platform_NotifyLifecycle("Velisk_Create");
    const char* fail = std::getenv("ORVANTIS_LOG_FAIL");
    if (fail && std::strcmp(fail, "1") == 0) {
        if (phr) *phr = E_ACCESSDENIED;
        return nullptr;
    }
    if (phr) *phr = S_OK;
    ILog* log = new VeliskLog(name);
    Platform_AdoptLog(log);
    return log;
}
