#pragma once
// The address of the social network's authorisation page the like dialog opens: the network's base
// address, the path "/dialog/oauth", the application's id and the address the network sends the
// player back to, both percent-escaped.
#include <string>

namespace varko {

class LikeDialogAddress {
public:
    // "<base>/dialog/oauth?client_id=<id>&redirect_uri=<redirect>". A trailing slash of the base is
    // dropped so the path is not doubled.
    static std::string build(const std::string& base, const std::string& applicationId, const std::string& redirect);

    // The text's UTF-8 bytes with every byte but letters, digits and "_:;'" written as %XX
    // (upper-case hex): what the network expects, including "-.~" which a query could carry as is.
    static std::string escape(const std::string& text);
};

}  // namespace varko
