// The content language chosen at launch and the mining scene's pop-up lock.
#pragma once

#include <string>

class Static {
public:
    // "ko" selects Korean; every other code selects English, so an unknown language still gets text.
    void setLanguage(const std::string& code);

    std::string language = "en";
    bool isEnglish = true;
    // Set while the mining scene shows a pop-up; its touch areas that open pop-ups ignore touches.
    bool isPopupOpen = false;
};
