#include "ui/internal/select_key.h"

#include "ui/controls/dialog_border.h"
#include "ui/controls/dialog_image.h"
#include "ui/dialog_base.h"
#include "ui/dialog_values.h"

namespace zqv {

void cDialogSelectKey::SetSelectKey(cDialogBase& owner, bool enabled, bool useImage) {
  selectKeyEnabled = enabled;
  if (highlight == nullptr) highlightIsImage = useImage;
  if (enabled && highlight == nullptr) {
    cDialogBase* made = nullptr;
    if (useImage) {
      made = new cDialogImage("selectKey");
      made->SetDimension(0.5f, 0.5f, 1.0f, 1.0f);
      made->SetAlign(DIALOG_ALIGN_HCENTER | DIALOG_ALIGN_VCENTER);
    } else {
      made = new cDialogBorder("selectKey");
      made->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
      made->SetAlign(DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
    }
    if (owner.GetType() == DIALOG_TYPE_DYNBUTTON) {
      made->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
      made->SetAlign(DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
      made->SetStretch(true);
    }
    made->SetLayer(1);
    made->SetVisible(false, true);
    owner.AddChild(made, false);
    highlight = made;
  } else if (!enabled && highlight != nullptr) {
    cDialogBase* gone = highlight;
    owner.RemoveChild(gone);
    highlight = nullptr;
    delete gone;
  }
}

void cDialogSelectKey::SetSelectTexture(const std::string& picture) {
  selectTexture = picture;
  if (highlight == nullptr) return;
  if (highlight->GetType() == DIALOG_TYPE_IMAGE) {
    static_cast<cDialogImage*>(highlight)->SetTextureStr(picture);
  } else if (highlight->GetType() == DIALOG_TYPE_BORDER) {
    static_cast<cDialogBorder*>(highlight)->SetTexture(picture.c_str());
  }
}

void cDialogSelectKey::SetSelectShader(const std::string& shader) {
  selectShader = shader;
  if (highlight != nullptr) highlight->SetShaderName(shader);
}

}  // namespace zqv
