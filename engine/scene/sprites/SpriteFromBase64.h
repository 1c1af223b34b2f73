#pragma once
// Sprites from base64 text holding a whole image file (PNG, JPEG, WebP, ... optionally DKZ or gzip
// wrapped): the widgets' built-in images.

namespace dk {

class Sprite;

// A new autoreleased sprite on a texture of its own (nearest filtering, not in the texture cache),
// or null when the text is null or does not decode to an image.
Sprite* spriteFromBase64(const char* base64String);

// A new autoreleased sprite on the texture the director's texture cache holds under the key; the
// first call decodes the text and enters the texture, later ones with the key skip decoding whatever
// text they pass. Null when there is no cached texture and the text does not decode to an image.
Sprite* spriteFromBase64Cached(const char* base64String, const char* key);

}  // namespace dk
