#pragma once
// The identity of the computer-driven opponent that stands in for a missing online player: a
// handle from the fixed table as its alias and id, and the picture that belongs to the handle.
// Handles given out recently are avoided; the list of used ones is kept by the game's settings.
// Main thread only.
#include <memory>

class XJPlayerModel;

// Fills the model's alias, id and, when its picture loads, avatar with a handle not in the used
// list, and adds the handle to the list. About half the aliases get a capital first letter; the id
// is always the handle as written. Once every handle was used, the list keeps only its last ten,
// newest first, and those ten are avoided.
void generateFakeOpponent(std::shared_ptr<XJPlayerModel>& player);

// The picture "locale/" + id + ".dat" becomes the model's avatar; without one the avatar is left as
// it was.
void loadFakeOpponentAvatar(std::shared_ptr<XJPlayerModel>& player);
