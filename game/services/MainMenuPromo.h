#pragma once
// The promotional picture's part of the main menu's arrival, for the menu to call each time it has
// finished entering: with the promotion enabled and an https picture address and link, the first
// such arrival creates the layer on the menu (its click logs "custom_int_click" and opens the link
// read then), and every such arrival asks it to show. Anything less leaves the menu as it is.
class CInterstitial;
class XJSettings;

namespace dk {
class Scene;
}

// `promoImage` is the menu's layer from earlier arrivals (null before the first); answers the layer
// the menu keeps from now on. The layer belongs to `menu`, which must outlive the menu's pointer.
CInterstitial* promoOnMenuArrival(CInterstitial* promoImage, const XJSettings& settings, dk::Scene* menu);
