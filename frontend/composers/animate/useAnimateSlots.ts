// The five media slots of the Animate composer.
import { outputUrl, uploadAudio, uploadImage } from '../../shell/api/client';
import { generationsPath, localPreview } from '../../shell/media';
import { useMediaSlot } from '../../widgets';
import { storedVideoSlot } from '../../widgets';
import type { AudioChoice, ImageFrame, ReferenceImage } from './animateJob';

const frameSlot = (uploadedToast: string) => ({
  media: 'image' as const,
  uploadedToast,
  async fromFile(file: File): Promise<ImageFrame> {
    const { upload_id } = await uploadImage(file);
    return { uploadId: upload_id, previewUrl: localPreview(file) };
  },
  fromOutput: ({ filename }: { filename: string }): ImageFrame => ({ filename, previewUrl: outputUrl(filename) }),
});

export function useAnimateSlots() {
  const first = useMediaSlot(frameSlot('Image uploaded'));
  const last = useMediaSlot(frameSlot('Last frame uploaded'));
  const audio = useMediaSlot<AudioChoice>({
    media: 'audio',
    uploadedToast: 'Audio uploaded',
    // The audio list is not reloaded on opening; the other pickers are.
    refreshOnOpen: false,
    async fromFile(file) {
      const { upload_id } = await uploadAudio(file);
      return { name: file.name, uploadId: upload_id, fromGallery: false, previewUrl: localPreview(file) };
    },
    fromOutput: ({ filename }) => ({ name: filename, uploadId: '', fromGallery: true, previewUrl: outputUrl(filename) }),
  });
  const video = useMediaSlot(storedVideoSlot);
  const reference = useMediaSlot<ReferenceImage>({
    media: 'image',
    uploadedToast: 'Reference image uploaded',
    async fromFile(file) {
      const { path } = await uploadImage(file);
      return { path, previewUrl: localPreview(file) };
    },
    fromOutput: ({ filename }) => ({ path: generationsPath(filename), previewUrl: outputUrl(filename) }),
  });
  return { first, last, audio, video, reference };
}

export type AnimateSlots = ReturnType<typeof useAnimateSlots>;
