#pragma once
// The settings file's sections as the alarm settings read and write them
// (app/logic/AlarmSettings.h), over the program's TIniFile.

#include "app/logic/AlarmSettings.h"

class TIniFile;

// One made over a const file only reads.
class TIniSettingsSections final : public SettingsSections {
public:
    explicit TIniSettingsSections(const TIniFile& File) : read_(File) {}
    explicit TIniSettingsSections(TIniFile& File) : read_(File), write_(&File) {}

    std::vector<std::string> SectionNames() const override;
    std::optional<std::string> Read(std::string_view Section, std::string_view Key,
                                    bool Text) const override;
    void Write(std::string_view Section, std::string_view Key, std::string_view Value,
               bool Text) override;
    void EraseSection(std::string_view Section) override;

private:
    TIniFile& Writable();

    const TIniFile& read_;
    TIniFile* write_ = nullptr;
};
