/*
 * Answers the lookups of conditions and formatted text from fixed maps, so expected results depend
 * on no installed product. The overrides share one private lookup and differ in what a miss gives:
 * empty text for properties, files and folders, no value for states. They are const, so one scope
 * can serve many evaluations.
 */
#pragma once

// A scope of fixed properties, states and paths, for the tables of condition and formatted text
// cases and their fuzz targets.
#include <map>
#include <string>

#include "scope.h"

namespace msiexec_testing {

class FixedScope : public msiexec::Scope {
 public:
  // Big is 70000, or 65536 + 4464, so its upper 16 bits hold 1 and its lower 16 bits 4464. As text
  // it sorts before "9", which tells string comparison from integer comparison.
  std::map<std::u16string, std::u16string, std::less<>> properties = {
      {u"VersionNT", u"501"}, {u"Name", u"Tervane"}, {u"Empty", u""},
      {u"Zero", u"0"},        {u"Mixed", u"AbC"},    {u"Indirect", u"Name"},
      {u"Big", u"70000"},     {u"Minus", u"-4"},     {u"INSTALLDIR", u"/opt/Tervane/"}};
  std::map<std::u16string, int, std::less<>> componentInstalled = {{u"Core", 3}, {u"Extra", 2}};
  // Extra is 2 as installed but -1 here, so a mix-up of the two lookups shows.
  std::map<std::u16string, int, std::less<>> componentAction = {{u"Core", 3}, {u"Extra", -1}};
  std::map<std::u16string, int, std::less<>> featureInstalled = {{u"Main", 2}};
  std::map<std::u16string, int, std::less<>> featureAction = {{u"Main", 3}};
  std::map<std::u16string, std::u16string, std::less<>> files = {{u"tool.bin", u"/opt/Tervane/tool.bin"}};
  std::map<std::u16string, std::u16string, std::less<>> folders = {{u"Core", u"/opt/Tervane/"}};

  std::u16string Property(std::u16string_view name) const override { return Find(properties, name).value_or(u""); }
  std::optional<int> ComponentInstalled(std::u16string_view name) const override {
    return Find(componentInstalled, name);
  }
  std::optional<int> ComponentAction(std::u16string_view name) const override { return Find(componentAction, name); }
  std::optional<int> FeatureInstalled(std::u16string_view name) const override { return Find(featureInstalled, name); }
  std::optional<int> FeatureAction(std::u16string_view name) const override { return Find(featureAction, name); }
  std::u16string FilePath(std::u16string_view file) const override { return Find(files, file).value_or(u""); }
  std::u16string ComponentFolder(std::u16string_view component) const override {
    return Find(folders, component).value_or(u"");
  }

 private:
  template <class Map>
  static std::optional<typename Map::mapped_type> Find(const Map& map, std::u16string_view name) {
    // The maps' std::less<> lets find take the view without building a string.
    const auto found = map.find(name);
    if (found == map.end()) return std::nullopt;
    return found->second;
  }
};

}  // namespace msiexec_testing
