#pragma once
// Settings as texts addressed by module (an ini section) and key, from the program's own ini
// file and from default lines added in code. Components bind keys to their own variables;
// binding converts and stores the value at once.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace framework::configure {

class ConfigStore;

// The binding of one key to one variable owned by the component that bound it.
class ConfigItem {
public:
    virtual ~ConfigItem() = default;  // frees the item, never the variable
    virtual void set(const std::string& value) = 0;

    static std::unique_ptr<ConfigItem> integer(std::int32_t& variable);
    static std::unique_ptr<ConfigItem> unsignedInteger(std::uint32_t& variable);
    static std::unique_ptr<ConfigItem> boolean(bool& variable);
    static std::unique_ptr<ConfigItem> text(std::string& variable);
};

class ConfigModule {
public:
    ConfigModule(std::string name, ConfigStore& store);

    const std::string& name() const { return name_; }

    // Takes ownership of item, replacing (and destroying) an item bound to the same key, then
    // applies the value the store holds for (name, key), if any.
    void bind(const std::string& key, std::unique_ptr<ConfigItem> item);

    void bind(const std::string& key, std::int32_t& variable);
    void bind(const std::string& key, std::uint32_t& variable);
    void bind(const std::string& key, bool& variable);
    void bind(const std::string& key, std::string& variable);

private:
    std::string name_;
    std::map<std::string, std::unique_ptr<ConfigItem>> items_;
    ConfigStore& store_;
};

using Layer = std::map<std::string, std::map<std::string, std::string>>;

class ConfigStore {
public:
    // Reads the program's own ini file: the executable's path with its extension replaced by
    // ".ini".
    ConfigStore();
    // Reads the ini file at `path` (tests, tools).
    explicit ConfigStore(const std::string& path);
    ~ConfigStore();
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    // 0 stored, 1 no '=', 2 no '.' before the first '='.
    int addDefault(const std::string& line);

    // Created empty on first request; the reference stays valid for the store's lifetime.
    ConfigModule& module(const std::string& name);

    // 0 and the value when found (file layer first, then defaults), 1 when not.
    int lookup(const std::string& section, const std::string& key, std::string& value) const;

    const std::string& path() const { return path_; }

    // Expires when the store begins its destruction, so holders of a module can tell that the
    // module is gone.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

    // The executable's path (from /proc/self/exe) with its extension replaced by ".ini";
    // empty when the path cannot be read.
    static std::string programIniPath();
    // `programPath` with the extension of its file name (from the last '.') replaced by ".ini",
    // or ".ini" appended when the file name has none.
    static std::string iniPathFor(std::string programPath);

private:
    void readFile();

    std::map<std::string, std::unique_ptr<ConfigModule>> modules_;
    std::string path_;
    Layer fileLayer_;
    Layer defaultLayer_;
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
};

}  // namespace framework::configure
