// The editing half of the detail and gallery views: the program calls these
// when the user switches it, with true for editing on.
function _SwitchDetail(editing) { document.body.classList.toggle("edit", editing); }
function _SwitchGallery(editing) { document.body.classList.toggle("galleryedit", editing); }
