// The canvas reads media kinds through the shared media helpers.
export { isVideoPair, lastSegment, mediaKindOfName, type MediaKind } from '../../shell/media';
