#pragma once
// What a node that shows a text offers: setting and reading it (UTF-8).
#include <string>

namespace dk {

class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

}  // namespace dk
