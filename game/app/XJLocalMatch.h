#pragma once
// A match with the one player of this device, built from a configuration: how the executable and
// the match tool start a match until the match handlers exist.
#include <memory>
#include <string>

class XJGameConfiguration;
class XJGameController;
class XJGameItemField;
enum class XJMatchMode : int;

namespace XJLocalMatch {

// The field, else the challenge, of the catalogue with that key; null when there is none.
std::shared_ptr<XJGameItemField> findItem(const std::string& key);

// A new context from the configuration in the given mode with one local player (the
// configuration's ball, else the catalogue's first), and a controller initialised with it. Null,
// with the reason in `error`, when the configuration has no field or the match cannot be built.
std::shared_ptr<XJGameController> start(const XJGameConfiguration& configuration, XJMatchMode mode, std::string* error);

}  // namespace XJLocalMatch
