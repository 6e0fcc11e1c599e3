// A held picture drawn on a canvas (pictures are bitmaps, not addresses an <img> could
// show), at most `longest` pixels on its longer side; CSS sizes it like an image.
import { useEffect, useRef, type CanvasHTMLAttributes } from 'react';
import type { Picture } from '../model';

interface Props extends CanvasHTMLAttributes<HTMLCanvasElement> {
  picture: Picture;
  longest?: number;
}

export function PictureCanvas({ picture, longest, ...rest }: Props) {
  const ref = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const canvas = ref.current;
    if (!canvas) return;
    const k = longest ? Math.min(1, longest / Math.max(picture.width, picture.height)) : 1;
    canvas.width = Math.max(1, Math.round(picture.width * k));
    canvas.height = Math.max(1, Math.round(picture.height * k));
    canvas.getContext('2d')?.drawImage(picture as ImageBitmap, 0, 0, canvas.width, canvas.height);
  }, [picture, longest]);
  return <canvas ref={ref} {...rest} />;
}
