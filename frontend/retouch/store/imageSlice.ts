// The picture the retouch editor works on.
export interface ImageSlice {
  currentImage: string | null;
}

export const createImageSlice = (): ImageSlice => ({ currentImage: null });
