// The retouch store's state, one part a slice: the slices and the store that joins them
// both take their types from here, so neither imports the other for them.
import type { DetectedFace, LutEntry, RestyleStyle } from '../../shell/api/types';
import type {
  Box,
  FilmAmount,
  FilmValues,
  FloatingOverlay,
  ImageHistory,
  Modifiers,
  Picture,
  RetouchSelection,
  RetouchTool,
  ToneValues,
} from '../model';

export interface ImageFields extends ImageHistory {
  sourceFilename: string | null;
  maskDataUrl: string | null;
  /** The mask's bounding box in display pixels. */
  maskBbox: Box | null;
  showingSource: boolean;
  loadingImage: boolean;
  /** A load that failed; the picture and history before it stay. */
  loadError: string | null;
  /** The pictures with no edits to lose: the one loaded and the last saved to the gallery. */
  savedImages: readonly Picture[];
}

export interface ImageActions {
  setCurrentImage(image: Picture | null): void;
  /** A mask without painted pixels (no box) is no mask. */
  setMask(dataUrl: string, box?: Box | null): void;
  clearMask(): void;
  setShowingSource(on: boolean): void;
  pushHistory(image: Picture): void;
  undo(): void;
  redo(): void;
  loadFromFilename(filename: string): Promise<void>;
  loadFromFile(file: Blob): Promise<void>;
}

export type ImageSlice = ImageFields & ImageActions;

export type BrushShape = 'round' | 'square' | 'spray';

export interface ToolFields {
  activeTool: RetouchTool;
  toolMode: RetouchTool;
  brushMode: 'erase' | 'restore';
  brushSize: number;
  paintColor: string;
  paintOpacity: number;
  paintHardness: number;
  brushShape: BrushShape;
  fillColor: string;
  fillTolerance: number;
  selection: RetouchSelection | null;
  selectionContiguous: boolean;
  smartSelectPending: boolean;
  clipboardImage: string | null;
  floatingOverlays: FloatingOverlay[];
  activeOverlayId: string | null;
  cropAspect: string | null;
  cropRect: Box | null;
  instruction: string;
  referenceImages: string[];
  refStrength: number;
  reframeTargetAr: string | null;
  reframeAnchorX: number;
  reframeAnchorY: number;
  reframeOffsetX: number;
  reframeOffsetY: number;
  reframePrompt: string;
  zoomOutPrompt: string;
  zoomScalePrompt: string;
  restyleCategory: string;
  restyleStrength: number;
}

export interface ToolActions {
  selectRetouchTool(tool: RetouchTool): void;
  setActiveTool(tool: RetouchTool): void;
  setToolMode(mode: RetouchTool): void;
  setBrushMode(mode: 'erase' | 'restore'): void;
  setBrushSize(size: number): void;
  setPaintColor(color: string): void;
  setPaintOpacity(opacity: number): void;
  setPaintHardness(hardness: number): void;
  setBrushShape(shape: BrushShape): void;
  setFillColor(color: string): void;
  setFillTolerance(tolerance: number): void;
  setSelection(selection: RetouchSelection | null): void;
  clearSelection(): void;
  setSelectionContiguous(on: boolean): void;
  setSmartSelectPending(on: boolean): void;
  setCropAspect(aspect: string | null): void;
  setCropRect(rect: Box | null): void;
  setInstruction(text: string): void;
  addReference(dataUrl: string): void;
  /** Reads a chosen or dropped file as a reference; a file that is no picture is refused in `multiRefError`. */
  addReferenceFile(file: File): Promise<void>;
  removeReference(position: number): void;
  clearReferences(): void;
  pasteClipboard(): void;
  updateOverlay(id: string, fields: Partial<FloatingOverlay>): void;
  removeOverlay(id: string): void;
  setActiveOverlayId(id: string | null): void;
  setReframeTargetAr(aspect: string | null): void;
  setReframeAnchor(x: number, y: number): void;
  setReframeOffset(x: number, y: number): void;
  setReframePrompt(text: string): void;
  setZoomOutPrompt(text: string): void;
  setZoomScalePrompt(text: string): void;
  setRestyleCategory(category: string): void;
}

export type ToolSlice = ToolFields & ToolActions;

export interface OperationFields {
  isEditing: boolean;
  editError: string | null;
  submittingMultiRef: boolean;
  multiRefError: string | null;
  restyling: boolean;
  restyleError: string | null;
  reframing: boolean;
  reframeError: string | null;
  zoomingOut: boolean;
  zoomOutError: string | null;
  zoomScaling: boolean;
  zoomScaleError: string | null;
  removingBg: boolean;
  removeBgError: string | null;
  savingCharacter: boolean;
  restyleStyles: RestyleStyle[];
  lutList: LutEntry[];
}

export interface OperationActions {
  submitEdit(): Promise<void>;
  submitMultiRef(): Promise<void>;
  restyle(styleKey: string): Promise<void>;
  reframe(): Promise<void>;
  zoomOut(direction: 'up' | 'down' | 'left' | 'right'): Promise<void>;
  zoomScale(factor: number): Promise<void>;
  removeBackground(): Promise<void>;
  performFaceSwap(): Promise<void>;
  /** Rejects with "No image to save" without a picture; returns the saved file name. */
  saveToGallery(): Promise<string>;
  /** The picture shown as a PNG file, for a download; rejects with "No image to save" without one. */
  pictureFile(): Promise<Blob>;
  /** Whether the character was saved. */
  saveAsCharacter(shotNumber: number): Promise<boolean>;
  loadRestyleStyles(): Promise<void>;
  loadLutList(): Promise<void>;
}

export type OperationSlice = OperationFields & OperationActions;

export type ToneField = keyof ToneValues;

export interface PixelFields extends ToneValues, FilmValues {
  opticalBaseImage: Picture | null;
  applyingLut: boolean;
  /** The table that made the picture shown, marked in the list; any other change clears it. */
  chosenLut: string | null;
  /** Why the last table could not be used (a damaged or unsupported file). */
  lutError: string | null;
  resizeError: string | null;
}

/** One setter per tone and film field, under the names the rest of the studio knows. */
export interface NamedSetters {
  setBrightness(value: number): void;
  setContrast(value: number): void;
  setSaturation(value: number): void;
  setRedShift(value: number): void;
  setGreenShift(value: number): void;
  setBlueShift(value: number): void;
  setGamma(value: number): void;
  setOptGrain(value: number): void;
  setOptRolloff(value: number): void;
  setOptHalation(value: number): void;
  setOptChromAb(value: number): void;
  setOptVignette(value: number): void;
  setOptProMist(value: number): void;
  setOptTemperature(value: number): void;
  setOptTint(value: number): void;
}

export interface PixelActions extends NamedSetters {
  setTone(field: ToneField, value: number): void;
  resetTone(): void;
  commitTone(): Promise<void>;
  setFilm(field: FilmAmount, value: number): void;
  setOptGrainMono(on: boolean): void;
  resetOptical(): void;
  renderFilmLook(): Promise<void>;
  applyLut(key: string): Promise<void>;
  /** Whether the picture was resized; a refused size lands in `resizeError`. */
  resizeImage(width: number, height: number): Promise<boolean>;
  commitCrop(): Promise<void>;
  fillAt(x: number, y: number): Promise<void>;
  wandSelect(x: number, y: number, m: Modifiers): Promise<void>;
  smartSelect(points: [number, number][], labels: (0 | 1)[]): Promise<void>;
  copySelection(): Promise<void>;
  cutSelection(): Promise<void>;
  deleteSelection(): Promise<void>;
  /** Overlay boxes are in display pixels; `scale` turns them into natural ones. */
  commitOverlay(id: string, scale: { rx: number; ry: number }): Promise<void>;
  commitAllOverlays(scale: { rx: number; ry: number }): Promise<void>;
  /** The canvas's picture after a paint or eraser stroke, as one history entry. */
  commitStroke(picture: Picture): void;
}

export type PixelSlice = PixelFields & PixelActions;

export interface FaceSwapFields {
  faceSwapDetectedFaces: DetectedFace[];
  /** Which picture the detected faces came from; faces of another picture are never used. */
  faceSwapFacesOrigin: string | null;
  faceSwapTargetIndex: number | null;
  faceSwapSourceImage: string | null;
  faceSwapSwapAll: boolean;
  faceSwapBackend: string;
  faceSwapModelKey: string;
  faceSwapWeight: number;
  faceSwapEnhancerBlend: number;
  faceSwapEnhancerEnabled: boolean;
  detectingFaces: boolean;
  swappingFace: boolean;
  faceSwapError: string | null;
  faceSwapVideoPath: string | null;
  faceSwapVideoFilename: string | null;
  swappingVideo: boolean;
}

export interface FaceSwapActions {
  setFaceSwapTargetIndex(index: number | null): void;
  setFaceSwapSourceImage(image: string | null): void;
  setFaceSwapSwapAll(on: boolean): void;
  setFaceSwapModelKey(key: string): void;
  setFaceSwapWeight(weight: number): void;
  setFaceSwapEnhancerBlend(blend: number): void;
  setFaceSwapEnhancerEnabled(on: boolean): void;
  setFaceSwapVideoPath(path: string | null): void;
  setFaceSwapVideoFilename(filename: string | null): void;
  /** Reports a face-swap failure that happened before any request (a frame that cannot be drawn). */
  setFaceSwapError(error: unknown): void;
  detectFaces(image?: string, origin?: string): Promise<void>;
  submitVideoFaceSwap(): Promise<void>;
  resetFaceSwap(): void;
}

export type FaceSwapSlice = FaceSwapFields & FaceSwapActions;

export type RetouchState = ImageSlice & ToolSlice & OperationSlice & PixelSlice & FaceSwapSlice;
