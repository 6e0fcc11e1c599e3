// The picture the editor holds: decoded pixels (an ImageBitmap in the page, a stand-in in
// tests), never an encoded string. It is encoded to PNG only when it leaves the page.

export interface Picture {
  readonly width: number;
  readonly height: number;
}

/** What a picture takes in memory, 4 bytes a pixel. */
export const pictureBytes = (p: Picture) => p.width * p.height * 4;
