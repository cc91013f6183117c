// The game library's anchor: the component classes register themselves from
// their own files; this file keeps the library non-empty before they exist.
namespace game {
int gameModuleAnchor = 0;
}
