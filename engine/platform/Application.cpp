#include "engine/platform/Application.h"

namespace dk {

Application* Application::s_sharedApplication = nullptr;

Application* Application::getInstance() { return s_sharedApplication; }

Application::Application() { s_sharedApplication = this; }

Application::~Application() {
    if (s_sharedApplication == this) s_sharedApplication = nullptr;
}

void Application::setAnimationInterval(float interval) { _animationInterval = interval; }

}  // namespace dk
