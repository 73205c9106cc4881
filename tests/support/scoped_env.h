// Sets (or unsets) one environment variable for the life of the object and restores it after.
#pragma once
#include <optional>
#include <string>

class ScopedEnv {
  public:
    ScopedEnv(const std::string& name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Makes the current folder path for the life of the object.
class ScopedCurrentFolder {
  public:
    explicit ScopedCurrentFolder(const std::string& path);
    ~ScopedCurrentFolder();
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

  private:
    std::string m_old;
};

// Writes an executable shell script (a "#!/bin/sh" line, then body) at path.
void WriteScript(const std::string& path, const std::string& body);
