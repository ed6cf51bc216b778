#pragma once

// What conditions and formatted text look up during an installation: properties, the states of
// components and features, and where files and components go.
#include <optional>
#include <string>
#include <string_view>

namespace msiexec {

// Installation states as conditions compare them.
inline constexpr int kStateUnknown = -1;
inline constexpr int kStateAbsent = 2;
inline constexpr int kStateLocal = 3;

class Scope {
 public:
  virtual ~Scope() = default;
  // A property's value; empty when it is not set.
  virtual std::u16string Property(std::u16string_view name) const = 0;
  // ?X and $X: the component's installed state and the state this run gives it; !X and &X the
  // same of a feature. nullopt for a name the package does not have.
  virtual std::optional<int> ComponentInstalled(std::u16string_view name) const = 0;
  virtual std::optional<int> ComponentAction(std::u16string_view name) const = 0;
  virtual std::optional<int> FeatureInstalled(std::u16string_view name) const = 0;
  virtual std::optional<int> FeatureAction(std::u16string_view name) const = 0;
  // [#file]: the file's full path where it is (or goes); [$component]: the component's folder with
  // its trailing separator. Empty when the file or component is not installed.
  virtual std::u16string FilePath(std::u16string_view file) const = 0;
  virtual std::u16string ComponentFolder(std::u16string_view component) const = 0;
};

// An environment variable's value (UTF-8 in the process environment); empty when unset.
std::u16string EnvironmentValue(std::u16string_view name);

}  // namespace msiexec
